/*
 * Accepts TCP connections, cuts what they send into messages and hands each to dataArrived in
 * turn. With PerDataEvent each readyRead is queued at once. With WholeConnection bytes gather per
 * connection until a silence timer fires or the peer closes, and then endGathered queues them.
 * Queuing posts one deliver() to the event loop, which empties the queue. The gathered buffers
 * plus m_queuedBytes are the held bytes that withinBounds checks. The shared m_alive flag lets
 * deliver() notice that a handler destroyed the server.
 */
#include "platform/TcpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace platform {
namespace {

// What a waiting message costs beyond its bytes, so that a flood of empty
// messages is bounded as well.
constexpr qint64 kMessageOverhead = 64;
// WholeConnection reads into its own buffer as data comes; Qt's buffer only
// passes it on.
constexpr qint64 kGatherReadBuffer = 256 * 1024;

} // namespace

TcpServer::TcpServer(TcpFraming framing, qint64 maxMessageBytes, QObject *parent)
    : QObject(parent)
    , m_framing(framing)
    , m_maxMessageBytes(maxMessageBytes)
    , m_server(new QTcpServer(this))
    , m_alive(std::make_shared<bool>(true))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &TcpServer::onNewConnection);
}

// Clearing the shared flag first lets a deliver() loop further up the stack, whose handler
// destroyed this object, return without reading freed members.
TcpServer::~TcpServer()
{
    *m_alive = false;
    // The sockets are the server's children; none may call back into a
    // half-destroyed listener while they close.
    for (QTcpSocket *socket : m_connections.keys())
        socket->disconnect(this);
    delete m_server;
}

bool TcpServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::Any, port);
}

bool TcpServer::isListening() const
{
    return m_server->isListening();
}

quint16 TcpServer::serverPort() const
{
    return m_server->serverPort();
}

QString TcpServer::errorString() const
{
    return m_server->errorString();
}

void TcpServer::setPeerFilter(std::function<bool(const QHostAddress &)> filter)
{
    m_peerFilter = std::move(filter);
}

QByteArray TcpServer::takeData()
{
    // Outside a delivery there is no message; inside one, each call returns the same bytes.
    if (!m_delivering)
        return {};
    return m_current.bytes;
}

void TcpServer::sendToCurrentClient(const QByteArray &bytes)
{
    QTcpSocket *socket = m_current.client.data();
    if (!m_delivering || !socket || bytes.isEmpty() || !m_connections.contains(socket)
        || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // With 1048570 bytes still unsent, 6 more pass but 7 would exceed kMaxUnsentBytes (1 MiB), so
    // the client is dropped rather than partly written.
    if (socket->bytesToWrite() + bytes.size() > kMaxUnsentBytes) {
        drop(socket, QStringLiteral("it does not read its answers"));
        return;
    }
    socket->write(bytes);
}

void TcpServer::onNewConnection()
{
    // One newConnection signal may stand for several waiting sockets, so all of them are taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        // A refused peer is never entered in the map and raises no connectionDropped.
        if (m_peerFilter && !m_peerFilter(peer)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Making room before the insert keeps the map at kMaxConnections or fewer.
        makeRoom();
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        Connection connection;
        connection.lastActive = m_clock.elapsed();
        if (m_framing == TcpFraming::PerDataEvent) {
            // One byte past the bound shows that a data event is too long,
            // without Qt holding more of it.
            socket->setReadBufferSize(m_maxMessageBytes + 1);
        } else {
            socket->setReadBufferSize(kGatherReadBuffer);
            connection.silence = new QTimer(socket);
            connection.silence->setSingleShot(true);
            connection.silence->setInterval(kSilenceMs);
            connect(connection.silence, &QTimer::timeout, this,
                    [this, socket] { onSilence(socket); });
        }
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            // Other errors leave the socket open; only an error that has already closed it is
            // treated as a disconnect.
            if (socket->state() == QAbstractSocket::UnconnectedState)
                onDisconnected(socket);
        });
    }
}

void TcpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->lastActive = m_clock.elapsed();
    if (m_framing == TcpFraming::PerDataEvent) {
        const qint64 size = socket->bytesAvailable();
        // The message is whatever is available now. With a bound of 1000, Qt holds at most 1001
        // bytes, and 1001 shows the event is too long. Held bytes grow by size plus
        // kMessageOverhead, as enqueue counts them.
        if (!withinBounds(socket, size, size + kMessageOverhead))
            return;
        enqueue(socket->readAll(), socket);
        return;
    }
    const QByteArray bytes = socket->readAll();
    // Only the new bytes raise the held total, since heldBytes already counts what was gathered.
    if (!withinBounds(socket, it->gathered.size() + bytes.size(), bytes.size()))
        return;
    it->gathered += bytes;
    // Restarting the single-shot timer ends the message kSilenceMs after the last data, not the
    // first.
    it->silence->start();
}

void TcpServer::onSilence(QTcpSocket *socket)
{
    endGathered(socket);
}

void TcpServer::onDisconnected(QTcpSocket *socket)
{
    if (!m_connections.contains(socket))
        return;
    // What came with the close is still the connection's.
    if (socket->bytesAvailable() > 0)
        onReadyRead(socket);
    if (!m_connections.contains(socket))
        return;
    if (m_framing == TcpFraming::WholeConnection)
        endGathered(socket);
    forget(socket);
}

void TcpServer::endGathered(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->gathered.isEmpty())
        return;
    QByteArray bytes;
    // Swapping empties the buffer, so the bytes move from the gathered count into m_queuedBytes
    // without being counted twice.
    bytes.swap(it->gathered);
    it->silence->stop();
    enqueue(bytes, socket);
}

void TcpServer::enqueue(const QByteArray &bytes, QTcpSocket *client)
{
    if (bytes.isEmpty())
        return;
    m_queue.enqueue({bytes, client});
    // A 10-byte message counts 74 bytes against the bound.
    m_queuedBytes += bytes.size() + kMessageOverhead;
    postDelivery();
}

bool TcpServer::withinBounds(QTcpSocket *socket, qint64 messageBytes, qint64 moreBytes)
{
    if (messageBytes > m_maxMessageBytes) {
        drop(socket, QStringLiteral("its message is longer than %1 bytes").arg(m_maxMessageBytes));
        return false;
    }
    // With a bound of 1000, 1900 bytes held and 200 more gives 2100, above 2000, and the
    // connection is closed.
    if (heldBytes() + moreBytes > 2 * m_maxMessageBytes) {
        drop(socket, QStringLiteral("the listener already holds %1 bytes of messages")
                         .arg(heldBytes()));
        return false;
    }
    return true;
}

qint64 TcpServer::heldBytes() const
{
    qint64 held = m_queuedBytes;
    for (const Connection &connection : m_connections)
        held += connection.gathered.size();
    return held;
}

void TcpServer::makeRoom()
{
    if (m_connections.size() < kMaxConnections)
        return;
    auto quietest = m_connections.begin();
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->lastActive < quietest->lastActive)
            quietest = it;
    }
    drop(quietest.key(), QStringLiteral("it made room for a new connection"));
}

void TcpServer::drop(QTcpSocket *socket, const QString &reason)
{
    // The peer is read while the socket is still open. Forgetting before abort keeps the socket's
    // own close signals from reaching this object.
    const QHostAddress peer = socket->peerAddress();
    forget(socket);
    socket->abort();
    emit connectionDropped(peer, reason);
}

void TcpServer::forget(QTcpSocket *socket)
{
    m_connections.remove(socket);
    socket->disconnect(this);
    // This uses deleteLater because it may run inside one of the socket's own signals; a queued
    // Message's QPointer turns null once the socket is gone.
    socket->deleteLater();
}

void TcpServer::postDelivery()
{
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    // Handed over from the event loop, never from inside a socket's own
    // signal: the handler may wait, and the socket may go meanwhile.
    QMetaObject::invokeMethod(this, [this] {
        m_deliveryPosted = false;
        deliver();
    }, Qt::QueuedConnection);
}

void TcpServer::deliver()
{
    // A handler that waits lets the event loop run: a message completed
    // meanwhile waits for the delivery below to come back round.
    if (m_delivering)
        return;
    m_delivering = true;
    // The local copy keeps the flag readable even if the handler destroys this object.
    const std::shared_ptr<bool> alive = m_alive;
    while (!m_queue.isEmpty()) {
        m_current = m_queue.dequeue();
        m_queuedBytes -= m_current.bytes.size() + kMessageOverhead;
        emit dataArrived();
        if (!*alive)
            return;
        // Clearing the current message keeps neither its bytes nor its client beyond its handler.
        m_current = {};
    }
    m_delivering = false;
}

} // namespace platform
