#include "support/WebTimeServer.h"

#include <QTcpSocket>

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
                QByteArray head = "HTTP/1.1 200 OK\r\nServer: test\r\n";
                if (!date.isEmpty())
                    head += "Date: " + date + "\r\n";
                head += "Content-Length: 2\r\nConnection: close\r\n\r\nok";
                socket->write(head);
                socket->disconnectFromHost();
            });
        }
    });
}

QString WebTimeServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}
