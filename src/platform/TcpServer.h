#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace platform {

// How a listener cuts what its clients send into messages.
enum class TcpFraming {
    // Every data event of a connection is one message, as the numbered
    // commands and the speech texts are sent: small texts in one send.
    PerDataEvent,
    // Everything a connection sends until it closes, or until it has been
    // silent for TcpServer::kSilenceMs: a whole file, however the network
    // splits it.
    WholeConnection,
};

// A TCP server control with a data-arrived event: it listens on one port of
// every address, and each complete message of any client raises dataArrived
// once. The handler takes the message with takeData() and may answer the
// client it came from with sendToCurrentClient().
//
// No client can make it hold unbounded memory or stop it: a message longer
// than its bound closes that connection, a listener holds at most
// kMaxConnections connections (a new one closes the one silent longest), and
// a client that does not read its answers is dropped once kMaxUnsentBytes
// wait for it.
//
// Messages are handed over one at a time from the event loop, in the order
// they completed. A message that completes while the handler is still busy
// with another one (it waits in a pause) is handed over when the handler
// returns, not dropped. A listener holds at most twice its message bound in
// messages that wait or are being gathered; a connection that would go
// beyond that is closed.
class TcpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 64;
    static constexpr int kSilenceMs = 2000;
    static constexpr qint64 kMaxUnsentBytes = 1 << 20;

    TcpServer(TcpFraming framing, qint64 maxMessageBytes, QObject *parent = nullptr);
    ~TcpServer() override;

    // Listens on `port` of every local address (0: any free port). False
    // when the port cannot be had; errorString() then says why.
    bool listen(quint16 port);
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;

    // Decides for each new connection whether its peer may use the listener;
    // a refused connection is closed before anything is read from it (the
    // filter reports it if it wants to). No filter admits every peer.
    void setPeerFilter(std::function<bool(const QHostAddress &peer)> filter);

    // Within dataArrived: the message's bytes. A message that its handler
    // does not take is dropped.
    QByteArray takeData();
    // Within dataArrived: sends bytes to the client whose message is being
    // handled. Nothing is sent to a client that has gone or for empty bytes.
    void sendToCurrentClient(const QByteArray &bytes);

    qint64 maxMessageBytes() const { return m_maxMessageBytes; }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

signals:
    // A message is ready to be taken.
    void dataArrived();
    // A connection was closed by the listener: its message was too long, it
    // did not read its answers, or it made room for a newer one.
    void connectionDropped(const QHostAddress &peer, const QString &reason);

private:
    struct Connection {
        QByteArray gathered;       // WholeConnection: the message so far
        QTimer *silence = nullptr; // WholeConnection: ends a message that pauses
        qint64 lastActive = 0;
    };
    struct Message {
        QByteArray bytes;
        QPointer<QTcpSocket> client;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onSilence(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    void endGathered(QTcpSocket *socket);
    void enqueue(const QByteArray &bytes, QTcpSocket *client);
    void drop(QTcpSocket *socket, const QString &reason);
    void forget(QTcpSocket *socket);
    void makeRoom();
    qint64 heldBytes() const;
    bool withinBounds(QTcpSocket *socket, qint64 messageBytes, qint64 moreBytes);
    void postDelivery();
    void deliver();

    TcpFraming m_framing;
    qint64 m_maxMessageBytes;
    QTcpServer *m_server;
    std::function<bool(const QHostAddress &)> m_peerFilter;
    QHash<QTcpSocket *, Connection> m_connections;
    QQueue<Message> m_queue;
    qint64 m_queuedBytes = 0;
    QElapsedTimer m_clock;
    bool m_deliveryPosted = false;
    bool m_delivering = false;
    std::shared_ptr<bool> m_alive;
    Message m_current;
};

} // namespace platform
