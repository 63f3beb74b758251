#include "platform/WebTime.h"

#include "platform/Pause.h"
#include "platform/SystemClock.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace platform {
namespace {

// The most of an answer's head that is read; the headers of a time server's
// answer take a few hundred bytes. The socket takes in no more than that
// either: the body is not wanted, and a request that a bell holds for a
// minute must not gather what a server sends meanwhile.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// A nested event loop that runs until a condition holds or a time limit
// passes. User input is held back meanwhile, so that no click can open a
// dialog inside the wait; timers and sockets go on being served.
class StageWait
{
public:
    void wake() { m_loop.quit(); }
    QEventLoop *loop() { return &m_loop; }

    bool until(int limitMilliseconds, const std::function<bool()> &done)
    {
        if (done())
            return true;
        const QDeadlineTimer deadline(std::max(limitMilliseconds, 0), Qt::PreciseTimer);
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        while (!done() && !deadline.hasExpired()) {
            if (!limit.isActive())
                limit.start(int(std::max<qint64>(deadline.remainingTime(), 1)));
            // While the program is ending no loop runs any more (exec returns
            // -1 at once): the request is given up rather than spun on.
            if (m_loop.exec(kWaitEvents) == -1)
                break;
        }
        return done();
    }

private:
    QEventLoop m_loop;
    // A reload asked for meanwhile runs after the request, not inside it.
    WaitScope m_waiting;
};

QByteArray RequestText(const QUrl &url)
{
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() > 0)
        host += ':' + QByteArray::number(url.port());
    return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}

// The length of the answer's head up to the end of its last header line (the
// blank line that closes it left out), or -1 while that blank line has not
// come. Lines end in CR LF, or in LF alone from a careless server.
qsizetype HeadLength(const QByteArray &bytes)
{
    qsizetype lineStart = 0;
    for (qsizetype lineEnd = bytes.indexOf('\n'); lineEnd >= 0; lineEnd = bytes.indexOf('\n', lineStart)) {
        const qsizetype length = lineEnd - lineStart;
        if (length == 0 || (length == 1 && bytes.at(lineStart) == '\r'))
            return lineStart;
        lineStart = lineEnd + 1;
    }
    return -1;
}

// The value of header `name` in the answer's head; complete lines only.
QString HeaderValue(const QByteArray &head, const QByteArray &name)
{
    QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("HTTP/"))
        return {};
    // A head cut off by a closed connection ends in a part line.
    if (!head.endsWith('\n'))
        lines.removeLast();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        if (line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return {};
}

} // namespace

ResponseHeader ReadResponseHeader(const QString &url, const QByteArray &name, const RequestTimeouts &limits)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    if (!address.isValid() || address.host().isEmpty() || (!secure && scheme != QLatin1String("http")))
        return {};
    if (secure && !QSslSocket::supportsSsl())
        return {};
    const quint16 port = quint16(address.port(secure ? 443 : 80));

    StageWait wait;

    // Name resolution.
    QList<QHostAddress> hosts;
    if (const QHostAddress literal(address.host()); !literal.isNull()) {
        hosts.append(literal);
    } else {
        bool resolved = false;
        const int lookup = QHostInfo::lookupHost(address.host(), wait.loop(), [&](const QHostInfo &info) {
            if (info.error() == QHostInfo::NoError)
                hosts = info.addresses();
            resolved = true;
            wait.wake();
        });
        if (!wait.until(limits.resolve, [&] { return resolved; })) {
            QHostInfo::abortHostLookup(lookup);
            return {};
        }
    }

    // Connection (and, for https, the secure handshake): the addresses that
    // the name gave are tried in turn ("localhost" may give ::1 before
    // 127.0.0.1) within the one limit.
    std::unique_ptr<QTcpSocket> socket;
    bool failed = false;
    const auto wake = [&] { wait.wake(); };
    const auto ready = [&] {
        if (secure)
            return static_cast<QSslSocket *>(socket.get())->isEncrypted();
        return socket->state() == QAbstractSocket::ConnectedState;
    };
    QDeadlineTimer connectDeadline(std::max(limits.connect, 0));
    for (const QHostAddress &host : std::as_const(hosts)) {
        if (connectDeadline.hasExpired())
            break;
        if (secure)
            socket = std::make_unique<QSslSocket>();
        else
            socket = std::make_unique<QTcpSocket>();
        socket->setReadBufferSize(kMaxHeadBytes + 1);
        failed = false;
        QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, wait.loop(), [&] {
            failed = true;
            wait.wake();
        });
        QObject::connect(socket.get(), &QAbstractSocket::connected, wait.loop(), wake);
        QObject::connect(socket.get(), &QAbstractSocket::disconnected, wait.loop(), wake);
        QObject::connect(socket.get(), &QIODevice::readyRead, wait.loop(), wake);
        QObject::connect(socket.get(), &QIODevice::bytesWritten, wait.loop(), wake);
        if (secure) {
            auto *ssl = static_cast<QSslSocket *>(socket.get());
            QObject::connect(ssl, &QSslSocket::encrypted, wait.loop(), wake);
            ssl->connectToHostEncrypted(host.toString(), port, address.host());
        } else {
            socket->connectToHost(host, port);
        }
        wait.until(int(connectDeadline.remainingTime()), [&] { return failed || ready(); });
        if (ready())
            break;
        socket->abort();
        socket.reset();
    }
    if (!socket)
        return {};

    // The answer is taken in as it comes, in whichever event loop serves the
    // socket: a handler that runs inside this request's wait (a bell) may
    // hold a wait of its own, and the head's arrival is the moment it came,
    // not the later one at which that handler gave this wait back. A server
    // that closes after its answer reports that as an error of its own kind.
    QByteArray head;
    bool closed = false;
    qint64 headArrivedAt = -1;
    const auto take = [&] {
        if (headArrivedAt >= 0)
            return;
        head += socket->read(kMaxHeadBytes + 1 - head.size());
        closed = closed || failed || socket->state() == QAbstractSocket::UnconnectedState;
        if (HeadLength(head) >= 0 || closed || head.size() > kMaxHeadBytes)
            headArrivedAt = MillisecondsSinceStart();
    };
    QObject::connect(socket.get(), &QIODevice::readyRead, wait.loop(), take);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, wait.loop(), take);
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, wait.loop(), take);
    // (Each abort below cuts these off first: an abort reports a
    // disconnection of its own, which is no answer.)

    // Sending.
    socket->write(RequestText(address));
    const auto sent = [&] {
        if (secure && static_cast<QSslSocket *>(socket.get())->encryptedBytesToWrite() > 0)
            return false;
        return socket->bytesToWrite() == 0;
    };
    // A quick server may answer and close while the last bytes are reported
    // sent: its answer is still read below.
    wait.until(limits.send, [&] { return failed || sent(); });
    if (!sent()) {
        socket->disconnect();
        socket->abort();
        return {};
    }

    // Receiving the answer's head; its body is not wanted.
    wait.until(limits.receive, [&] {
        take();
        return headArrivedAt >= 0;
    });
    socket->disconnect();
    socket->abort();
    const qsizetype length = HeadLength(head);
    if (headArrivedAt < 0 || (length < 0 && !closed))
        return {};
    return {HeaderValue(length >= 0 ? head.left(length) : head, name), headArrivedAt};
}

} // namespace platform
