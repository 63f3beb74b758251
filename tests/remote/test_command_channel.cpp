#include "remote/CommandChannel.h"

#include "RemoteFixture.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Gbk.h"
#include "platform/MediaPlayer.h"
#include "platform/SpeechEngine.h"
#include "playback/WeatherForecast.h"
#include "state/DataPaths.h"
#include "support/TestClock.h"
#include "support/TimetableDays.h"
#include "support/Wait.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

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

// A client on a thread of its own that asks for the status (code 11) every
// 10 ms, each request once the last one has been answered, and keeps the
// longest time an answer took: it goes on asking while the interface thread
// is busy, as a remote panel does.
class StatusPoller
{
public:
    explicit StatusPoller(quint16 port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            m_thread = std::thread([this] { run(); });
    }
    ~StatusPoller()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
    }

    bool running() const { return m_thread.joinable(); }
    int answers() const { return m_answers; }
    // Milliseconds, since the last forget(); an answer that never came
    // counts as the time waited for it.
    long longestMs() const { return m_longestMs; }
    void forget() { m_longestMs = 0; }

private:
    void run()
    {
        using Clock = std::chrono::steady_clock;
        while (!m_stop) {
            const auto asked = Clock::now();
            if (::send(m_socket, "11", 2, MSG_NOSIGNAL) != 2)
                return;
            pollfd readable{m_socket, POLLIN, 0};
            const int ready = ::poll(&readable, 1, 2000);
            const long waited = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count());
            m_longestMs = std::max(m_longestMs.load(), waited);
            char answer[64];
            if (ready <= 0 || ::recv(m_socket, answer, sizeof answer, 0) <= 0)
                return;
            ++m_answers;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    int m_socket = -1;
    std::thread m_thread;
    std::atomic_bool m_stop = false;
    std::atomic_int m_answers = 0;
    std::atomic_long m_longestMs = 0;
};

} // namespace

TEST_F(CommandChannelTest, EachCodeDrivesTheRelayThePlayerAndTheAnswer)
{
    // Three music tracks (the second is current), the flag-raising music, two
    // stations that are local files, a forecast bell and today's forecast
    // already fetched: the weather service is never asked.
    const auto track = [&](const char *name) {
        return dataPath(QStringLiteral("音乐/%1.mp3").arg(QLatin1String(name)));
    };
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("音乐"))));
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(WriteToneWav(track(name), 20));
    const QString anthem = dataPath(QStringLiteral("升旗音乐.mp3"));
    const QString station1 = m_dir.path() + QStringLiteral("/station-1.wav");
    const QString station2 = m_dir.path() + QStringLiteral("/station-2.wav");
    for (const QString &path : {anthem, station1, station2})
        ASSERT_TRUE(WriteToneWav(path, 20));
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("天气预报")), 3));
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                       {{QStringLiteral("08:00:00"), QStringLiteral("上课")}},
                                       {{QStringLiteral("校园台"), station1},
                                        {QStringLiteral("城市台"), station2}}));
    writeSettings({QStringLiteral("port=1"), QStringLiteral("打铃状态=1"),
                   QStringLiteral("音乐位置=2"), QStringLiteral("电台索引=1")});
    ReloadSystem();
    ASSERT_EQ(m_relay->sentSoFar(), "C");
    ASSERT_EQ(appState().musicFiles,
              (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
    const QString forecast = QStringLiteral("南京  今天：晴 -3℃～5℃ 北风   明天：多云 -1℃～6℃ 微风");
    m_window->WeatherLabel->setText(forecast);
    appState().weatherFetchDate = platform::FormatDateTime(platform::Clock::now(), "%y-%m-%d");

    struct Player {
        QString url;
        QString mode;
        QString label;
        bool playing;
    };
    const auto player = [](const QString &url, const char *mode, const char *label, bool playing) {
        return Player{url, QString::fromUtf8(mode), QString::fromUtf8(label), playing};
    };
    const struct {
        const char *name;
        QByteArray message;
        QByteArray relay;
        QByteArray answer;
        int heldOn;
        std::optional<Player> player; // none: the player is left as it was
        bool forecast = false;
    } cases[] = {
        {"music", "5", "", "", 0, player(track("b"), "音乐", "b.mp3", true)},
        {"next track", "14", "", "", 0, player(track("c"), "音乐", "c.mp3", true)},
        {"previous track", "13", "", "", 0, player(track("b"), "音乐", "b.mp3", true)},
        {"stop", "4", "", "", 0, player(track("b"), "音乐", "b.mp3", false)},
        {"flag-raising music", "3", "", "", 0, player(anthem, "国歌", "升旗音乐", true)},
        {"radio", "15", "", "", 0, player(station1, "电台", "校园台-播电台", true)},
        {"next station", "16", "", "", 0, player(station2, "电台", "城市台-播电台", true)},
        // The track replaces the station, and the radio's mode stays.
        {"next track over the radio", "14", "", "", 0,
         player(track("c"), "电台", "c.mp3", true)},
        {"status", "11", "", "1:0", 0, {}},
        {"hold on", "1", "BC", "1:1", 1, {}},
        {"fraction", "1.9", "BC", "1:1", 1, {}},
        {"zero", "0", "", "", 1, {}},
        {"negative", "-1", "", "", 1, {}},
        {"ten", "10", "", "", 1, {}},
        {"beyond the table", "18", "", "", 1, {}},
        {"no number", "abc", "", "", 1, {}},
        {"let go", "2", "AC", "", 0, player(track("c"), "电台", "c.mp3", false)},
        {"read up to the zero byte", QByteArray("2\0" "1", 3), "AC", "", 0, {}},
        {"music again", "5", "", "", 0, player(track("c"), "音乐", "c.mp3", true)},
        // The forecast bell is given to the player and stopped again at once,
        // so that the forecast is heard instead.
        {"forecast bell", platform::ToGbk(QStringLiteral("天气预报")), "", "", 0,
         player(bellPath(QStringLiteral("天气预报")), "铃声", "天气预报", false), true},
    };
    const auto playing = [&] {
        const QString status = m_window->MediaPlayer->status();
        return status != platform::MediaPlayer::kStatusReady
            && status != platform::MediaPlayer::kStatusStopped;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Player before{playerUrl(), appState().playMode, m_window->NowPlayingLabel->text(),
                            playing()};
        const QDateTime sentAt = platform::Clock::now();
        expectAnswer(c.message, c.answer);
        EXPECT_EQ(appState().ampHeldOn, c.heldOn);
        EXPECT_EQ(relayBytes(), c.relay);

        const Player expected = c.player.value_or(before);
        EXPECT_EQ(playerUrl(), expected.url);
        EXPECT_EQ(appState().playMode, expected.mode);
        EXPECT_EQ(m_window->NowPlayingLabel->text(), expected.label);
        if (expected.playing)
            EXPECT_TRUE(WaitUntil([&] {
                return m_window->MediaPlayer->status() == QStringLiteral("正在播放");
            }));
        else
            EXPECT_FALSE(playing()) << m_window->MediaPlayer->status().toStdString();

        if (c.forecast) {
            const QDateTime autoOff = appState().autoOffTime;
            EXPECT_GE(autoOff, sentAt.addSecs(25));
            EXPECT_LE(autoOff, platform::Clock::now().addSecs(25));
            const QList<platform::SpeechEngine::Reading> queue = appState().speechEngine->queue();
            ASSERT_EQ(queue.size(), 1);
            EXPECT_EQ(queue[0].text, WeatherAnnouncement(forecast));
            EXPECT_EQ(queue[0].times, 1);
        }
    }
    appState().speechEngine->stop();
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
    EXPECT_EQ(relayBytes(), "");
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
    ASSERT_EQ(m_relay->sentSoFar(), "C");
    sendAndWait(*m_client, CommandServer(), platform::ToGbk(QStringLiteral("警报")));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("警报")));
    EXPECT_EQ(appState().playPath, bellPath(QStringLiteral("警报")));
}

TEST_F(CommandChannelTest, AMessageThatIsACodeAndABellNameDoesBoth)
{
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("1")), 1));
    ReloadSystem();
    ASSERT_EQ(m_relay->sentSoFar(), "C");
    expectAnswer("1", "1:1");
    EXPECT_EQ(relayBytes(), "BC");
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("1")));
}

// A bell (the player opening its file and the audio output, its length read,
// its end and the stop after it) never holds the event loop on mpv: status
// requests made all through it are answered as promptly as at any other
// moment.
TEST_F(CommandChannelTest, StatusRequestsAreAnsweredAtOnceThroughABell)
{
    TestClock clock(Monday(8, 0, 0));
    StatusPoller poller(CommandServer()->serverPort());
    ASSERT_TRUE(poller.running());
    ASSERT_TRUE(WaitUntil([&] { return poller.answers() >= 3; }));

    const int before = poller.answers();
    poller.forget(); // the connection's first answers
    emit m_window->BellClockTimer->tick(); // rings 上课
    clock.set(Monday(8, 0, 1)); // the bell clock's own ticks ring nothing more
    EXPECT_EQ(m_window->MediaPlayer->URL(), bellPath(QStringLiteral("上课")));
    EXPECT_EQ(m_window->SeekBar->maximum(), 3);
    // On to the bell's end, whose handling is the player's too.
    EXPECT_TRUE(WaitUntil(
        [&] { return m_window->MediaPlayer->status() == platform::MediaPlayer::kStatusStopped; }, 6000));
    // A request made while the loop was held is answered, and counted, too.
    const int answered = poller.answers();
    EXPECT_TRUE(WaitUntil([&] { return poller.answers() >= answered + 3; }));
    EXPECT_GE(poller.answers() - before, 50);
    EXPECT_LT(poller.longestMs(), 100);
}
