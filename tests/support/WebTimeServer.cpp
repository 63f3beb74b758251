/*
 * Runs a small HTTP server on a free loopback port, handled in its owner's thread. Each accepted
 * socket either closes at once or collects bytes until a blank line ends a request, records it and
 * calls onRequest. It then answers as the current Answer says: never, later through answerHeld, or
 * at once through sendAnswer. That writes a fixed head with the Date line placed as asked, then
 * either a two-byte body or an endless stream fed piece by piece.
 */
#include "support/WebTimeServer.h"

#include <utility>

WebTimeServer::WebTimeServer()
{
    // Port 0 lets the system choose; port() and address() report the port chosen.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (answer == Answer::Close) {
                socket->close();
                continue;
            }
            auto *received = new QByteArray;
            // Each socket's partial request lives until the socket itself is destroyed.
            connect(socket, &QObject::destroyed, this, [received] { delete received; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
                *received += socket->readAll();
                // A request counts as whole at its first blank line; anything read past it is
                // cleared along with it.
                if (!received->contains("\r\n\r\n"))
                    return;
                requests.append(*received);
                received->clear();
                if (onRequest)
                    onRequest();
                if (answer == Answer::Silent)
                    return;
                if (answer == Answer::Held) {
                    // Kept as a QPointer, so a socket that closes while held is skipped by
                    // answerHeld.
                    m_held.append(socket);
                    return;
                }
                sendAnswer(socket, answer);
            });
        }
    });
}

void WebTimeServer::sendAnswer(QTcpSocket *socket, Answer kind)
{
    const QByteArray dateLine = date.isEmpty() ? QByteArray() : "Date: " + date + "\r\n";
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    if (datePlace == DatePlace::First)
        head += dateLine;
    head += "Server: test\r\n";
    if (datePlace == DatePlace::Between)
        head += dateLine;
    if (kind != Answer::Stream)
        head += "Content-Length: 2\r\n";
    head += "Connection: close\r\n";
    if (datePlace == DatePlace::Last)
        head += dateLine;
    if (kind == Answer::Stream) {
        socket->write(head + "\r\n");
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket](qint64 bytes) {
            // Counts every byte the socket reports written, the head's included, and after each
            // write asks for the next piece.
            streamed += bytes;
            streamBody(socket);
        });
        streamBody(socket);
        return;
    }
    socket->write(head + "\r\nok");
    // The two bytes of body match the Content-Length; the connection closes once they are written.
    socket->disconnectFromHost();
}

// Keeps one piece of the body waiting in the server's own buffer: the next is
// added only as the machine takes the last, so what was taken is what the
// reader's side holds, in the kernel or in the reading program.
void WebTimeServer::streamBody(QTcpSocket *socket)
{
    constexpr qint64 kPiece = 64 * 1024;
    if (socket->bytesToWrite() > 0 || streamed >= streamLimit)
        return;
    socket->write(QByteArray(kPiece, 'x'));
}

void WebTimeServer::answerHeld()
{
    // The list is emptied before any answer goes out, so each held socket is answered only once.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
        if (socket)
            sendAnswer(socket, heldAs);
    }
}

QString WebTimeServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}
