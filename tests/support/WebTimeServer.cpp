#include "support/WebTimeServer.h"

#include <utility>

WebTimeServer::WebTimeServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (answer == Answer::Close) {
                socket->close();
                continue;
            }
            auto *received = new QByteArray;
            connect(socket, &QObject::destroyed, this, [received] { delete received; });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
                *received += socket->readAll();
                if (!received->contains("\r\n\r\n"))
                    return;
                requests.append(*received);
                received->clear();
                if (onRequest)
                    onRequest();
                if (answer == Answer::Silent)
                    return;
                if (answer == Answer::Held) {
                    m_held.append(socket);
                    return;
                }
                sendAnswer(socket);
            });
        }
    });
}

void WebTimeServer::sendAnswer(QTcpSocket *socket) const
{
    const QByteArray dateLine = date.isEmpty() ? QByteArray() : "Date: " + date + "\r\n";
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    if (datePlace == DatePlace::First)
        head += dateLine;
    head += "Server: test\r\n";
    if (datePlace == DatePlace::Between)
        head += dateLine;
    head += "Content-Length: 2\r\nConnection: close\r\n";
    if (datePlace == DatePlace::Last)
        head += dateLine;
    socket->write(head + "\r\nok");
    socket->disconnectFromHost();
}

void WebTimeServer::answerHeld()
{
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
        if (socket)
            sendAnswer(socket);
    }
}

QString WebTimeServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}
