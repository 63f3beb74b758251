/*
 * Tests for the remote listeners. They cover how the peer filter reads the allow setting, the
 * per-key report throttle, and the refusal of peers outside the allowed list. They also check that
 * listeners keep serving after oversized, malformed, abandoned and idle connections, that a taken
 * command port leaves the other listeners up, and that a message arriving while its handler pauses
 * is handled after it. Fixtures write settings or port mappings before calling the base SetUp, so
 * the listeners start with them.
 */
#include "remote/PeerFilter.h"

#include "RemoteFixture.h"
#include "platform/Gbk.h"
#include "platform/InstallSettings.h"
#include "platform/Pause.h"
#include "remote/ContentListeners.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QTcpServer>

#include <list>

namespace {

// Counts overlapping matches, since each search restarts one past the last hit: "aa" in "aaaa" is
// found at 0, 1 and 2, giving 3.
int Occurrences(const std::string &text, const std::string &part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class RemoteServerTest : public RemoteFixture
{
protected:
    // The command channel still answers a status query at once.
    void expectServing()
    {
        RemoteClient client(CommandServer());
        ASSERT_TRUE(client.connected());
        // sendAndWait waits until the command listener has handled the status code before the
        // reply is read.
        sendAndWait(client, CommandServer(), "11");
        EXPECT_EQ(client.reply(3), "1:0");
    }
};

class RefusedPeerTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        platform::WriteInstallSetting(QStringLiteral("remote_allow"), QStringLiteral("192.0.2.0/24"));
        RemoteFixture::SetUp();
    }
};

// The command listener's port is held by another program.
class TakenPortTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, which m_holder keeps bound for the whole test.
        ASSERT_TRUE(m_holder.listen(QHostAddress::Any, 0));
        const quint16 taken = m_holder.serverPort();
        // Only 19762 is mapped onto the held port, so that one listener collides; every other port
        // maps to 0.
        SetRemoteListenerPorts([taken](quint16 port) { return port == 19762 ? taken : quint16(0); });
        // The bind failure is reported while the base SetUp starts the listeners, so standard
        // error is captured around that call alone.
        testing::internal::CaptureStderr();
        SystemFixture::SetUp();
        m_log = testing::internal::GetCapturedStderr();
    }
    void TearDown() override
    {
        SystemFixture::TearDown();
        // The mapping is cleared after the base TearDown so later fixtures get their usual ports.
        SetRemoteListenerPorts({});
    }

    QTcpServer m_holder;
    std::string m_log;
};

} // namespace

TEST(PeerFilter, AdmitsWhatTheSettingNames)
{
    QHostAddress ownAddress;
    // The last non-loopback IPv4 address wins; with none, ownAddress stays null and the subnet
    // check at the end is skipped.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            ownAddress = address;
    }
    // An empty setting admits loopback in IPv4, IPv6 and IPv4-mapped forms and refuses
    // 203.0.113.9. Once addresses are named, loopback is refused unless "local" is among them.
    // Commas and semicolons both separate entries, and an unreadable setting admits nothing, not
    // even loopback.
    const struct {
        const char *setting;
        const char *peer;
        bool allowed;
    } cases[] = {
        {"", "127.0.0.1", true},
        {"", "::1", true},
        {"", "::ffff:127.0.0.1", true},
        {"", "203.0.113.9", false},
        {"192.168.1.0/24", "192.168.1.77", true},
        {"192.168.1.0/24", "::ffff:192.168.1.77", true},
        {"192.168.1.0/24", "192.168.2.77", false},
        {"192.168.1.0/24", "127.0.0.1", false},
        {"10.0.0.7, 10.0.0.9", "10.0.0.9", true},
        {"10.0.0.7; 10.0.0.9", "10.0.0.8", false},
        {"local 10.0.0.7", "127.0.0.1", true},
        {"local 10.0.0.7", "10.0.0.7", true},
        {"fe80::/10", "fe80::1", true},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"nonsense", "127.0.0.1", false},
        {"10.0.0.300", "127.0.0.1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.peer);
        PeerFilter filter(QString::fromLatin1(c.setting));
        EXPECT_EQ(filter.allows(QHostAddress(QString::fromLatin1(c.peer))), c.allowed);
    }
    // The bad entry is reported without the space that followed the comma.
    EXPECT_EQ(PeerFilter(QStringLiteral("10.0.0.1, nonsense")).unreadableEntries(),
              QStringList{QStringLiteral("nonsense")});
    if (!ownAddress.isNull()) {
        // A neighbour on this machine's own subnet is admitted by default.
        EXPECT_TRUE(PeerFilter(QString()).allows(ownAddress));
    }
}

TEST(ReportThrottle, OncePerKeyAtATime)
{
    ReportThrottle throttle;
    // A repeat for the same key is refused, while a different key still passes.
    EXPECT_TRUE(throttle.allow(QStringLiteral("10.0.0.1")));
    EXPECT_FALSE(throttle.allow(QStringLiteral("10.0.0.1")));
    EXPECT_TRUE(throttle.allow(QStringLiteral("10.0.0.2")));
}

TEST_F(RefusedPeerTest, APeerOutsideTheAllowedListChangesNothing)
{
    testing::internal::CaptureStderr();
    // Two connections from the same refused peer: each is closed with nothing to read, yet the log
    // check below expects a single refusal line.
    for (int attempt = 0; attempt < 2; ++attempt) {
        RemoteClient client(CommandServer());
        client.send("1");
        EXPECT_TRUE(client.closedByListener());
        EXPECT_TRUE(client.socket().readAll().isEmpty());
    }
    RemoteClient speech(SpeechTextServer());
    speech.send("abc");
    EXPECT_TRUE(speech.closedByListener());
    const std::string log = testing::internal::GetCapturedStderr();

    // The refusal leaves every effect untouched: amplifier hold, speech text, relay bytes and
    // handled count.
    EXPECT_EQ(appState().ampHeldOn, 0);
    EXPECT_TRUE(appState().remoteSpeechText.isEmpty());
    EXPECT_EQ(relayBytes(), "");
    EXPECT_EQ(m_handled.value(CommandServer()), 0);
    // Named once, however often it knocks.
    EXPECT_EQ(Occurrences(log, "refused 127.0.0.1"), 1) << log;
    EXPECT_NE(log.find("remote_allow"), std::string::npos);
}

TEST_F(RemoteServerTest, HostileClientsLeaveTheListenersServing)
{
    // A message far beyond the bound closes that connection.
    {
        RemoteClient client(CommandServer());
        // One mebibyte of digits, far past the listener's bound.
        client.send(QByteArray(1024 * 1024, '7'));
        EXPECT_TRUE(client.closedByListener());
    }
    EXPECT_TRUE(m_power.requests.isEmpty());
    expectServing();

    // Bytes that are no GBK text.
    {
        RemoteClient client(CommandServer());
        // Five bytes that form no valid GBK sequence; the explicit length keeps every byte.
        sendAndWait(client, CommandServer(), QByteArray("\x81\xFF\xFE\x80\x81", 5));
    }
    expectServing();

    // A client that asks for the long list and vanishes at once.
    for (int i = 0; i < 5; ++i) {
        RemoteClient client(CommandServer());
        client.send("17");
        // abort drops the socket at once, before any reply to "17" can be read.
        client.socket().abort();
    }
    expectServing();

    // A hundred connections that send nothing, on every listener.
    std::list<RemoteClient> idle;
    for (platform::TcpServer *server : {CommandServer(), ReplaceFileServer(), SpeechRepeatServer()}) {
        for (int i = 0; i < 100; ++i) {
            // std::list never moves its elements on emplace_back, so each open RemoteClient stays
            // where it was built.
            idle.emplace_back(server);
            ASSERT_TRUE(idle.back().connected());
            // Lets the listener take the connection up.
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    expectServing();
    // A hundred idle clients must not push the command listener past kMaxConnections.
    EXPECT_LE(CommandServer()->connectionCount(), platform::TcpServer::kMaxConnections);

    bool imported = false;
    // The importer stub only records that it ran. The upload is handled once its client
    // disconnects, which shows the file listener still takes work after the idle flood.
    SetWorkbookImporter([&](const QString &, QString *) { return imported = true; });
    RemoteClient uploader(ReplaceFileServer());
    uploader.send("workbook");
    uploader.socket().disconnectFromHost();
    EXPECT_TRUE(WaitUntil([&] { return imported; }));
    SetWorkbookImporter({});
}

TEST_F(TakenPortTest, APortThatIsTakenLeavesTheOthersServing)
{
    const std::string taken = "port " + std::to_string(m_holder.serverPort());
    EXPECT_NE(m_log.find(taken), std::string::npos) << m_log;
    EXPECT_NE(m_log.find("CommandServer"), std::string::npos) << m_log;
    EXPECT_FALSE(CommandServer()->isListening());

    RemoteClient client(SpeechTextServer());
    ASSERT_TRUE(client.connected());
    // Chinese text sent as GBK must arrive decoded in the application state.
    client.send(platform::ToGbk(QStringLiteral("你好")));
    EXPECT_TRUE(WaitUntil([] { return appState().remoteSpeechText == QStringLiteral("你好"); }));
}

TEST(TcpServer, AMessageThatArrivesWhileItsHandlerWaitsIsHandledAfterIt)
{
    // Port 0 again picks any free port for this standalone server.
    platform::TcpServer server(platform::TcpFraming::PerDataEvent, 1024);
    ASSERT_TRUE(server.listen(0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));

    QList<QByteArray> handled;
    bool waiting = false;
    QList<QByteArray> arrivedWhileWaiting;
    QObject context;
    // On "first" the handler writes "second" and pauses 200 ms. If the pause let "second" re-enter
    // the handler, it would land in arrivedWhileWaiting and be handled before "first".
    platform::ConnectHandler(&server, &platform::TcpServer::dataArrived, &context, [&] {
        const QByteArray message = server.takeData();
        if (waiting)
            arrivedWhileWaiting.append(message);
        if (message == "first") {
            client.write("second");
            client.flush();
            waiting = true;
            platform::Pause(200);
            waiting = false;
        }
        handled.append(message);
    });
    client.write("first");
    client.flush();
    // Both messages are handled, "first" then "second", with nothing arriving during the pause.
    ASSERT_TRUE(WaitUntil([&] { return handled.size() == 2; }));
    EXPECT_EQ(handled, (QList<QByteArray>{"first", "second"}));
    EXPECT_TRUE(arrivedWhileWaiting.isEmpty());
}
