#pragma once

#include "app/Loading.h"
#include "platform/TcpServer.h"
#include "remote/RemoteServer.h"
#include "scheduler/RelayBoard.h"
#include "state/Reload.h"
#include "support/DatabaseFiles.h"
#include "support/Recorders.h"
#include "support/RelayBoard.h"
#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/Wait.h"

#include <QDir>
#include <QHash>
#include <QTcpSocket>

#include <memory>

// A real client of one of the listeners, on 127.0.0.1.
class RemoteClient
{
public:
    explicit RemoteClient(const platform::TcpServer *server)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        m_connected = m_socket.waitForConnected(5000);
    }

    bool connected() const { return m_connected; }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // What the listener answered, once `size` bytes have come.
    QByteArray reply(qint64 size)
    {
        WaitUntil([&] { return m_socket.bytesAvailable() >= size; });
        return m_socket.readAll();
    }
    // True once the listener has closed the connection.
    bool closedByListener()
    {
        return WaitUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    bool m_connected = false;
};

// The system loaded from a small data folder (bells 上课 and 下课, the
// timetable running), with a pty relay board on COM1 and the five listeners
// on free ports of their own, so that tests run beside each other.
class RemoteFixture : public SystemFixture
{
protected:
    void SetUp() override
    {
        SetRemoteListenerPorts([](quint16) { return quint16(0); });
        SystemFixture::SetUp();
        m_relay = std::make_unique<PtyRelayBoard>(m_dir.path());
        ASSERT_TRUE(m_relay->isPlugged());
        writeSettings({QStringLiteral("port=1"), QStringLiteral("打铃状态=1")});
        ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("铃声"))));
        for (const char *bell : {"上课", "下课"})
            ASSERT_TRUE(WriteToneWav(bellPath(QString::fromUtf8(bell)), 3));
        ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                           {{QStringLiteral("08:00:00"), QStringLiteral("上课")}}));
        for (platform::TcpServer *server :
             {SoundServer(), ReplaceFileServer(), CommandServer(), SpeechTextServer(),
              SpeechRepeatServer()}) {
            ASSERT_NE(server, nullptr);
            ASSERT_TRUE(server->isListening());
            // Connected after the system's own handler, so it counts
            // messages that have been handled.
            QObject::connect(server, &platform::TcpServer::dataArrived, server,
                             [this, server] { ++m_handled[server]; });
        }
        LoadSystem();
        // The load asks the board for its state.
        ASSERT_EQ(m_relay->sentSoFar(), "C");
    }

    void TearDown() override
    {
        SystemFixture::TearDown();
        SetRemoteListenerPorts({});
    }

    // Sends a message and waits until the listener's handler has run.
    void sendAndWait(RemoteClient &client, platform::TcpServer *server, const QByteArray &message)
    {
        const int before = m_handled.value(server);
        client.send(message);
        ASSERT_TRUE(WaitUntil([&] { return m_handled.value(server) > before; }))
            << "the message was not handled: " << message.left(40).toStdString();
    }

    // What the system sent to the relay board since the last look, every
    // byte of it.
    QByteArray relayBytes() { return m_relay->sentSoFar(); }

    std::unique_ptr<PtyRelayBoard> m_relay;
    QHash<platform::TcpServer *, int> m_handled;
    RecordingMessageBox m_messages;
    RecordingExit m_exit;
    RecordingPower m_power;
};
