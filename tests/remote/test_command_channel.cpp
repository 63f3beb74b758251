#include "remote/CommandChannel.h"

#include "RemoteFixture.h"
#include "platform/Gbk.h"
#include "platform/MediaPlayer.h"
#include "state/DataPaths.h"

#include <QFile>

namespace {

class CommandChannelTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        m_client = std::make_unique<RemoteClient>(CommandServer());
        ASSERT_TRUE(m_client->connected());
    }
    void TearDown() override
    {
        m_client.reset();
        RemoteFixture::TearDown();
    }

    // Sends a command and then a status query behind it, and expects the
    // command's answer followed by the status: a command that answers
    // nothing has answer "", and anything it sent beyond its answer shows.
    void expectAnswer(const QByteArray &message, const QByteArray &answer)
    {
        sendAndWait(*m_client, CommandServer(), message);
        const QByteArray expected = answer + platform::ToGbk(StatusReplyText());
        sendAndWait(*m_client, CommandServer(), "11");
        QByteArray received;
        while (received.size() < expected.size()) {
            const QByteArray more = m_client->reply(1);
            if (more.isEmpty())
                break;
            received += more;
        }
        EXPECT_EQ(received, expected);
    }

    QString playerUrl() const { return m_window->MediaPlayer->URL(); }

    std::unique_ptr<RemoteClient> m_client;
};

} // namespace

TEST_F(CommandChannelTest, StatusAndAmplifierCodesDriveTheRelayAndAnswer)
{
    const struct {
        const char *name;
        QByteArray message;
        QByteArray relay;
        QByteArray answer;
        int heldOn;
    } cases[] = {
        {"status", "11", "", "1:0", 0},
        {"hold on", "1", "BC", "1:1", 1},
        {"let go", "2", "AC", "", 0},
        {"fraction", "1.9", "BC", "1:1", 1},
        {"zero", "0", "", "", 1},
        {"negative", "-1", "", "", 1},
        {"ten", "10", "", "", 1},
        {"beyond the table", "18", "", "", 1},
        {"no number", "abc", "", "", 1},
        {"read up to the zero byte", QByteArray("2\0" "1", 3), "AC", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectAnswer(c.message, c.answer);
        EXPECT_EQ(appState().ampHeldOn, c.heldOn);
        EXPECT_EQ(relayBytes(int(c.relay.size())), c.relay);
    }
}

TEST_F(CommandChannelTest, CodeTwoStopsPlaybackAndCodesDriveTimetableAndPower)
{
    sendAndWait(*m_client, CommandServer(), platform::ToGbk(QStringLiteral("上课")));
    ASSERT_EQ(playerUrl(), bellPath(QStringLiteral("上课")));
    ASSERT_TRUE(WaitUntil([&] { return m_window->MediaPlayer->status() == QStringLiteral("正在播放"); }));

    expectAnswer("2", "");
    EXPECT_NE(m_window->MediaPlayer->status(), QStringLiteral("正在播放"));
    EXPECT_EQ(m_window->ProgressTimer->period(), 0);

    expectAnswer("12", "");
    EXPECT_EQ(appState().timetableRunning, 0);
    EXPECT_EQ(m_window->BellClockTimer->period(), 0);
    expectAnswer("9", "");
    EXPECT_EQ(appState().timetableRunning, 1);
    EXPECT_EQ(m_window->BellClockTimer->period(), 1000);

    expectAnswer("7", "");
    expectAnswer("8", "");
    using platform::ShutdownKind;
    const QList<QPair<ShutdownKind, bool>> expected = {{ShutdownKind::PowerOff, true},
                                                       {ShutdownKind::Restart, true}};
    EXPECT_EQ(m_power.requests, expected);
}

TEST_F(CommandChannelTest, ListsAnswerAsTheLastLoadLeftThem)
{
    // "6": the text the load built, here after a reload that found one more bell.
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("放学")), 1));
    ReloadSystem();
    ASSERT_TRUE(appState().bellListText.contains(QStringLiteral("《放学》")));
    expectAnswer("6", platform::ToGbk(appState().bellListText));

    // "17": the bell files, the forecast and the alarm.
    expectAnswer("17", platform::ToGbk(QStringLiteral("上课*下课*放学*天气预报*警报*")));

    // A text of 700 characters goes in two sends that join into the whole
    // text: 698 characters, then the 699th and 700th.
    const QString longName(691, QChar(u'铃'));
    appState().bellNames = QStringList{longName} + appState().bellNames.mid(appState().bellNames.size() - 4);
    const QString text = BellNameListText(appState().bellNames);
    ASSERT_EQ(text.size(), 700);
    const QStringList parts = BellNameListReplyParts(text);
    EXPECT_EQ(parts, (QStringList{text.left(698), text.mid(698)}));
    expectAnswer("17", platform::ToGbk(text));

    // With no bell files at all.
    appState().bellNames = appState().bellNames.mid(appState().bellNames.size() - 4);
    expectAnswer("17", platform::ToGbk(QStringLiteral("天气预报*警报*")));
    // Before any load there is not even the forecast.
    EXPECT_EQ(BellNameListText({}), QStringLiteral("警报*"));
}

TEST_F(CommandChannelTest, BellNamesRingThatBellAndNothingElseRings)
{
    appState().bellNames.append(QStringLiteral("../week"));
    appState().bellNames.append(QStringLiteral("a/b"));
    const struct {
        const char *name;
        QByteArray message;
        QString url; // "" : the player is not given anything
    } cases[] = {
        {"bell name", platform::ToGbk(QStringLiteral("下课")), bellPath(QStringLiteral("下课"))},
        {"line break after it", platform::ToGbk(QStringLiteral("上课\n")), QString()},
        {"blank before it", platform::ToGbk(QStringLiteral(" 上课")), QString()},
        {"leaves the bell folder", "../week", QString()},
        {"names a sub-folder", "a/b", QString()},
        {"zero byte ends the name", platform::ToGbk(QStringLiteral("上课")) + QByteArray("\0junk", 5),
         bellPath(QStringLiteral("上课"))},
        {"alarm", platform::ToGbk(QStringLiteral("警报")), AlarmSoundPath()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_window->MediaPlayer->setURL(QString());
        m_window->NowPlayingLabel->setText(QString());
        appState().playMode.clear();
        expectAnswer(c.message, "");
        EXPECT_EQ(playerUrl(), c.url);
        if (c.url.isEmpty()) {
            EXPECT_TRUE(appState().playMode.isEmpty());
            continue;
        }
        EXPECT_EQ(appState().playMode, QStringLiteral("铃声"));
        EXPECT_EQ(m_window->ProgressTimer->period(), 100);
        EXPECT_EQ(m_window->NowPlayingLabel->text(), RemoteMessageText(c.message));
    }
    // A rung bell plays and its length reaches the seek bar.
    sendAndWait(*m_client, CommandServer(), platform::ToGbk(QStringLiteral("上课")));
    EXPECT_EQ(appState().playPath, bellPath(QStringLiteral("上课")));
    EXPECT_EQ(m_window->SeekBar->maximum(), 3);
    EXPECT_TRUE(WaitUntil([&] { return m_window->MediaPlayer->status() == QStringLiteral("正在播放"); }));
    // The relay is left to code 1.
    EXPECT_EQ(relayBytes(0), "");
}

TEST_F(CommandChannelTest, AlarmPlaysAndABellOfTheSameNameTakesItsPlace)
{
    ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("铃声/警报.WMA")), 2));
    appState().playPath = QStringLiteral("before");
    sendAndWait(*m_client, CommandServer(), platform::ToGbk(QStringLiteral("警报")));
    EXPECT_EQ(playerUrl(), dataPath(QStringLiteral("铃声/警报.WMA")));
    EXPECT_EQ(m_window->NowPlayingLabel->text(), QStringLiteral("警报"));
    EXPECT_EQ(m_window->SeekBar->maximum(), 2);
    EXPECT_EQ(appState().playPath, QStringLiteral("before"));
    EXPECT_TRUE(WaitUntil([&] { return m_window->MediaPlayer->status() == QStringLiteral("正在播放"); }));

    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("警报")), 1));
    ReloadSystem();
    ASSERT_EQ(m_relay->read(1), "C");
    sendAndWait(*m_client, CommandServer(), platform::ToGbk(QStringLiteral("警报")));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("警报")));
    EXPECT_EQ(appState().playPath, bellPath(QStringLiteral("警报")));
}

TEST_F(CommandChannelTest, AMessageThatIsACodeAndABellNameDoesBoth)
{
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("1")), 1));
    ReloadSystem();
    ASSERT_EQ(m_relay->read(1), "C");
    expectAnswer("1", "1:1");
    EXPECT_EQ(relayBytes(2), "BC");
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("1")));
}
