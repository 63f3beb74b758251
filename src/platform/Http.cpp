/*
 * Implements the blocking client calls declared in Http.h. Each call that waits builds a
 * LimitedWait, ties the completion signals of its host lookup, socket or network reply to done(),
 * and then blocks in wait() until done() or the timer ends the local loop. The wait's own event
 * loop is the context object of every connection made here, so those handlers are disconnected
 * when the wait goes out of scope. SplitHostPort does not wait and only parses text.
 */
#include "platform/Http.h"

#include "platform/Pause.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

// Runs a local event loop until quit or the limit passes; true when quit
// came first. It is a wait of the calling handler like the pause: the
// operator's input is kept for after it (see platform::Pause).
class LimitedWait
{
public:
    explicit LimitedWait(int limitMilliseconds)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_loop, [this] {
            m_timedOut = true;
            m_loop.quit();
        });
        // A negative limit is clamped to 0, so the timer fires on the loop's first pass and the
        // wait reports a timeout.
        m_timer.start(std::max(limitMilliseconds, 0));
    }

    QEventLoop *loop() { return &m_loop; }

    bool wait()
    {
        // done() can run before wait() starts. A quit() sent before exec() does not end the loop,
        // so without m_done the call would sit until the timer fired.
        if (!m_done && !m_timedOut)
            m_loop.exec(kWaitEvents);
        m_timer.stop();
        return !m_timedOut;
    }

    // For a signal that may already have fired before wait() starts.
    void done()
    {
        m_done = true;
        m_loop.quit();
    }

private:
    WaitScope m_waiting;
    QEventLoop m_loop;
    QTimer m_timer;
    bool m_timedOut = false;
    bool m_done = false;
};

} // namespace

HostAndPort SplitHostPort(const QString &text, quint16 defaultPort)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // QUrl knows "name:port" and "[v6]:port"; a scheme given by mistake
    // ("http://name") is tolerated.
    const QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("tcp://") + trimmed,
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const int port = url.port(defaultPort);
    // A defaultPort of 0 with no port in the text fails here, giving an empty host.
    if (port <= 0 || port > 65535)
        return {};
    return {url.host(), static_cast<quint16>(port)};
}

QString ResolveHostAddress(const QString &hostName, int limitMilliseconds)
{
    if (hostName.isEmpty())
        return {};
    // A text that already parses as an address is returned as it is, without a lookup.
    const QHostAddress literal(hostName);
    if (!literal.isNull())
        return literal.toString();

    LimitedWait wait(limitMilliseconds);
    QString address;
    const int lookupId = QHostInfo::lookupHost(hostName, wait.loop(), [&](const QHostInfo &info) {
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
            address = info.addresses().first().toString();
        wait.done();
    });
    // A lookup still running after the limit is aborted, so its callback can never run later
    // against the locals of this call.
    if (!wait.wait())
        QHostInfo::abortHostLookup(lookupId);
    return address;
}

int ReachabilityTest(const QString &address, quint16 port, int limitMilliseconds)
{
    const QHostAddress host(address);
    if (host.isNull() || port == 0)
        return -1;
    QElapsedTimer elapsed;
    elapsed.start();
    QTcpSocket socket;
    LimitedWait wait(limitMilliseconds);
    QObject::connect(&socket, &QTcpSocket::connected, wait.loop(), [&] { wait.done(); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, wait.loop(), [&] { wait.done(); });
    socket.connectToHost(host, port);
    // The outcome of the wait is not used: only the socket state decides. An error, or the limit
    // passing, leaves the socket unconnected, and the call yields -1.
    wait.wait();
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return connected ? static_cast<int>(elapsed.elapsed()) : -1;
}

QByteArray ReadHttpPage(const QString &url, int limitMilliseconds, qint64 maxBytes)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // Redirects are followed, except one from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    LimitedWait wait(limitMilliseconds);
    // Declared after the manager, so the reply is deleted first, before the manager that created
    // it.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QObject::connect(reply.get(), &QNetworkReply::finished, wait.loop(), [&] { wait.done(); });
    bool tooLong = false;
    // total is -1 when the server gives no length, so only the received count can trip the cap
    // then. A declared length above maxBytes stops the read at the first progress report.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, wait.loop(), [&](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            tooLong = true;
            wait.done();
        }
    });
    if (!wait.wait() || tooLong || !reply->isFinished()) {
        reply->abort();
        return {};
    }
    if (reply->error() != QNetworkReply::NoError)
        return {};
    return reply->readAll();
}

} // namespace platform
