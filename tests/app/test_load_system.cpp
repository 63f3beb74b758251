/*
 * Tests of LoadSystem and ReloadSystem on a SystemFixture whose loads are kept offline and whose
 * data folder starts with a two-bell timetable and one radio station. Each test writes settings or
 * files into the data folder, loads, and checks the application state and the main window's
 * widgets. ReloadOrderTest adds a relay board on a pty that counts loads by the "C" each one
 * sends. Its tests use InstantPause hooks, a local TCP server standing in for the weather service,
 * and a timer that watches for modal windows. Together they fix when a reload asked for during a
 * wait, a load or an open window actually runs.
 */
#include "app/Loading.h"
#include "state/Reload.h"

#include "platform/InstallSettings.h"
#include "platform/Pause.h"
#include "state/Settings.h"
#include "support/DatabaseFiles.h"
#include "support/Recorders.h"
#include "support/RelayBoard.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/Wait.h"
#include "support/WindowsColours.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The four special kinds that a load appends, in this order, after the stems of the files in the
// bell folder.
const QStringList kSpecialBells = {QStringLiteral("天气预报"), QStringLiteral("放音乐"),
                                   QStringLiteral("语音朗读"), QStringLiteral("播电台")};

class LoadSystemTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        keepLoadsOffline();
        // The rows are written with 10:00 before 8:00, so a load has to order them by time;
        // "8:00:00" comes back as "08:00:00".
        ASSERT_TRUE(WriteTimetableDatabase(
            appState().dataDir,
            {{QStringLiteral("10:00:00"), QStringLiteral("上课")},
             {QStringLiteral("8:00:00"), QStringLiteral("预备")}},
            {{QStringLiteral("电台一"), QStringLiteral("http://a.invalid/1")}}));
    }
    // Makes an empty file at a path relative to the data folder, creating its parent folders
    // first; the file closes when the QFile goes out of scope.
    void touch(const QString &relative)
    {
        QDir().mkpath(QFileInfo(dataPath(relative)).absolutePath());
        QFile file(dataPath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The message boxes a load shows are recorded here, and the program's end is caught as
    // ProgramEnded, as the missing-database test expects.
    RecordingMessageBox m_messages;
    RecordingExit m_exit;
};

} // namespace

// With no settings written, every numeric field reads 0 and the title reads empty, so the caption
// set before the load is overwritten. The daily-jobs timer still runs at 500 ms while the bell
// clock stays stopped.
TEST_F(LoadSystemTest, WithoutSettingsFileEverythingReadsZeroOrEmpty)
{
    m_window->TitleLabel->setText(QStringLiteral("铃声系统"));
    LoadSystem();
    const AppState &s = appState();
    EXPECT_EQ(s.relayPortNumber, 0);
    EXPECT_EQ(s.ampLeadSeconds, 0);
    EXPECT_EQ(s.slotSeconds, 0);
    EXPECT_EQ(s.stationIndex, 0);
    EXPECT_EQ(s.musicIndex, 0);
    EXPECT_EQ(s.timetableRunning, 0);
    EXPECT_EQ(s.musicRandom, QString());
    EXPECT_EQ(m_window->TitleLabel->text(), QString());
    EXPECT_EQ(m_window->BellClockTimer->period(), 0);
    EXPECT_EQ(m_window->DailyJobsTimer->period(), 500);
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

// Only the leading number of each value counts: "12秒" gives 12, "3.9" gives 3, and "-1" keeps its
// sign and also becomes the tuned station. "gua=abc" leaves slotSeconds at 0. State 1 starts the
// bell clock at 1000 ms and lights the lamp green.
TEST_F(LoadSystemTest, SettingsReachTheirFieldsByTheNumberRule)
{
    writeSettings({QStringLiteral("电源开提前时间=12秒"), QStringLiteral("gua=abc"),
                   QStringLiteral("音乐位置=3.9"), QStringLiteral("电台索引=-1"),
                   QStringLiteral("标题=澄川中学"), QStringLiteral("随机=1"),
                   QStringLiteral("打铃状态=1"), QStringLiteral("port=2")});
    LoadSystem();
    const AppState &s = appState();
    EXPECT_EQ(s.ampLeadSeconds, 12);
    EXPECT_EQ(s.slotSeconds, 0);
    EXPECT_EQ(s.musicIndex, 3);
    EXPECT_EQ(s.stationIndex, -1);
    EXPECT_EQ(s.tunedStation, -1);
    EXPECT_EQ(s.relayPortNumber, 2);
    EXPECT_EQ(m_window->TitleLabel->text(), QStringLiteral("澄川中学"));
    EXPECT_EQ(m_window->BellClockTimer->period(), 1000);
    EXPECT_EQ(m_window->TimetableStateLamp->background(), kGreen);
}

TEST_F(LoadSystemTest, TimetableStateOtherThanZeroOrOneLeavesClockAndLamp)
{
    // The first load starts the clock; the second load, with state 2, leaves the clock and the
    // lamp as the first load set them.
    writeSettings({QStringLiteral("打铃状态=1")});
    LoadSystem();
    writeSettings({QStringLiteral("打铃状态=2")});
    LoadSystem();
    EXPECT_EQ(m_window->BellClockTimer->period(), 1000);
    EXPECT_EQ(m_window->TimetableStateLamp->background(), kGreen);
    // A reload stops the clock first, and state 2 does not start it again.
    ReloadSystem();
    EXPECT_EQ(m_window->BellClockTimer->period(), 0);
    EXPECT_EQ(m_window->TimetableStateLamp->background(), kGreen);
}

TEST_F(LoadSystemTest, GridListsAndButtonsAfterALoad)
{
    // Music files come back as bare names sorted by name, a.ogg before b.mp3, and the subfolder
    // gives no entry.
    touch(QStringLiteral("音乐/b.mp3"));
    touch(QStringLiteral("音乐/a.ogg"));
    QDir().mkpath(dataPath(QStringLiteral("音乐/子目录")));
    LoadSystem();
    const AppState &s = appState();
    EXPECT_EQ(s.timetableRowCount, 2);
    EXPECT_EQ(s.timetableTimes, (QStringList{QStringLiteral("08:00:00"), QStringLiteral("10:00:00")}));
    platform::GridControl *grid = m_window->TimetableListGrid;
    // One header row plus one row per bell; the first bell row is 预备 because 08:00 sorts first.
    ASSERT_EQ(grid->gridRowCount(), 3);
    EXPECT_EQ(grid->cellText(0, 0), QStringLiteral("铃音"));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("播放时间"));
    EXPECT_EQ(grid->cellText(1, 0), QStringLiteral("预备"));
    EXPECT_EQ(s.stationNames, QStringList{QStringLiteral("电台一")});
    EXPECT_EQ(s.musicFiles, (QStringList{QStringLiteral("a.ogg"), QStringLiteral("b.mp3")}));
    EXPECT_TRUE(m_window->PlayButton->isHidden());
    EXPECT_FALSE(m_window->PauseButton->isHidden());
    EXPECT_FALSE(m_window->PauseButton->isEnabled());
    EXPECT_TRUE(s.playerControls);
    EXPECT_EQ(m_window->TrayIcon->toolTip(), QStringLiteral("学校铃声系统"));
}

TEST_F(LoadSystemTest, BellNamesAreStemsBeforeTheFirstDotThenTheSpecialKinds)
{
    // "a.b.mp3" and "a.mp3" both give the stem "a", and the duplicate is kept. The names come back
    // sorted, and 语音.wav gives no name at all.
    touch(QStringLiteral("铃声/上课.mp3"));
    touch(QStringLiteral("铃声/a.b.mp3"));
    touch(QStringLiteral("铃声/a.mp3"));
    touch(QStringLiteral("铃声/语音.wav"));
    LoadSystem();
    EXPECT_EQ(appState().bellNames,
              (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("上课")}
               + kSpecialBells));
}

TEST_F(LoadSystemTest, EmptyBellFolderGivesTheSpecialKindsAndTheirReply)
{
    // An empty bell folder leaves only the special kinds, and the reply text lists them in 《》
    // after the fixed heading.
    QDir().mkpath(dataPath(QStringLiteral("铃声")));
    LoadSystem();
    EXPECT_EQ(appState().bellNames, kSpecialBells);
    EXPECT_EQ(appState().bellListText,
              QStringLiteral("\r\n\r\n\r\n\r\n    以下是列出设计铃声时用的铃声名\r\n\r\n"
                             "《天气预报》《放音乐》《语音朗读》《播电台》"));
}

TEST_F(LoadSystemTest, ReloadKeepsCursorRowsAndRebuildsLists)
{
    // The cursor rows stay at 2 even though the reloaded timetable has only one row, so the reload
    // does not clamp them.
    appState().selectedRow = 2;
    appState().lastRungRow = 2;
    LoadSystem();
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("9:00:00"), QStringLiteral("x")}}));
    ReloadSystem();
    EXPECT_EQ(appState().timetableRowCount, 1);
    EXPECT_EQ(m_window->TimetableListGrid->gridRowCount(), 2);
    EXPECT_EQ(appState().selectedRow, 2);
    EXPECT_EQ(appState().lastRungRow, 2);
}

TEST_F(LoadSystemTest, MissingDatabaseEndsTheLoadWithTheMessage)
{
    QFile::remove(dataPath(QStringLiteral("sys.mdb")));
    // The inner catch checks the exit code and rethrows, so EXPECT_THROW still sees ProgramEnded.
    // Exactly one exclamation message comes before the end.
    EXPECT_THROW(
        {
            try {
                LoadSystem();
            } catch (const ProgramEnded &end) {
                EXPECT_EQ(end.code, 0);
                throw;
            }
        },
        ProgramEnded);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown.front().icon, platform::MessageIcon::Exclamation);
}

namespace {

// Every load asks the relay board for its state with one "C", so the board
// on a pty counts the loads.
class ReloadOrderTest : public LoadSystemTest
{
protected:
    void SetUp() override
    {
        LoadSystemTest::SetUp();
        m_board = std::make_unique<PtyRelayBoard>(appState().dataDir);
        ASSERT_TRUE(m_board->isPlugged());
        // Writing port=1 after the board is plugged in makes every load in these tests talk to the
        // pty board.
        writeSettings({QStringLiteral("port=1")});
    }
    void TearDown() override
    {
        // The board is released before the fixture tears down the rest.
        m_board.reset();
        LoadSystemTest::TearDown();
    }

    std::unique_ptr<PtyRelayBoard> m_board;
};

} // namespace

// A handler that waits twice, asked in its first wait for a reload: the
// reload runs in neither wait, nor when the handler goes on after its waits,
// but once the handler has returned, and once.
TEST_F(ReloadOrderTest, ReloadAskedForDuringAWaitRunsOnceAfterTheHandler)
{
    LoadSystem();
    ASSERT_EQ(m_board->sentSoFar(), "C");
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("9:00:00"), QStringLiteral("x")}}));

    InstantPause pause;
    QList<int> rowsInWaits;
    // Only the first wait asks for a reload, and the row count recorded in both waits is still the
    // old 2.
    pause.hook = [&](int) {
        if (rowsInWaits.isEmpty())
            ReloadSystem();
        rowsInWaits.append(appState().timetableRowCount);
    };
    platform::Pause(300);
    platform::Pause(300);
    EXPECT_EQ(rowsInWaits, (QList<int>{2, 2}));
    EXPECT_EQ(appState().timetableRowCount, 2);

    // Once the event loop turns, the held reload runs a single time: one bell, and a grid of a
    // header plus one row.
    QCoreApplication::processEvents();
    EXPECT_EQ(appState().timetableRowCount, 1);
    EXPECT_EQ(m_window->TimetableListGrid->gridRowCount(), 2);
    EXPECT_EQ(m_board->sentSoFar(), "C");
}

// A peer's upload that arrives while a reload waits for the weather service
// asks for a reload of its own: it runs after the running one, not inside it.
TEST_F(ReloadOrderTest, ReloadAskedForDuringALoadRunsAfterIt)
{
    InstantPause pause;
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    const QString peerAddress = QStringLiteral("127.0.0.1:%1").arg(peer.serverPort());
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), peerAddress);
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), QStringLiteral("http://") + peerAddress);
    int requests = 0;
    int rowsWhenAsked = -1;
    // Each connection is aborted at once, so the weather request fails quickly. Only the first
    // connection rewrites the database and asks for a reload, and at that moment the count is
    // still 2.
    QObject::connect(&peer, &QTcpServer::newConnection, &peer, [&] {
        while (QTcpSocket *socket = peer.nextPendingConnection()) {
            socket->abort();
            socket->deleteLater();
        }
        if (requests++ > 0)
            return;
        ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("9:00:00"), QStringLiteral("x")}}));
        ReloadSystem();
        rowsWhenAsked = appState().timetableRowCount;
    });

    ReloadSystem();
    // A request count above zero shows that the load did reach the weather service while the
    // peer's reload was asked for.
    EXPECT_GT(requests, 0) << "the load did not wait for the weather service";
    EXPECT_EQ(rowsWhenAsked, 2);
    EXPECT_EQ(appState().timetableRowCount, 2);

    // After the event loop turns, the second reload has run: one row, and a second "C", one for
    // each load.
    QCoreApplication::processEvents();
    EXPECT_EQ(appState().timetableRowCount, 1);
    EXPECT_EQ(m_board->sentSoFar(), "CC");
}

// The operator opens the calendar from a desktop panel's menu while a bell
// waits, and a reload is asked for in the same wait: after the wait the
// calendar opens first, and the reload runs while it is open, not once it
// has been closed.
TEST_F(ReloadOrderTest, ReloadHeldBehindAWindowRunsWhileTheWindowIsOpen)
{
    LoadSystem();
    ASSERT_EQ(m_board->sentSoFar(), "C");
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("9:00:00"), QStringLiteral("x")}}));

    InstantPause pause;
    // In the same wait the calendar item is triggered and a reload is asked for.
    pause.hook = [&](int) {
        m_window->CalendarItem->trigger();
        ReloadSystem();
    };
    bool reloadedWithWindowOpen = false;
    bool windowSeen = false;
    QTimer watch;
    // Every 10 ms the watch looks for a modal window. It closes the window once the reload has
    // taken effect, or after more than 300 ticks (about 3 s), and records which of the two
    // happened.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window)
            return;
        windowSeen = true;
        if (appState().timetableRowCount == 1 || watch.property("ticks").toInt() > 300) {
            reloadedWithWindowOpen = appState().timetableRowCount == 1;
            window->close();
        }
        watch.setProperty("ticks", watch.property("ticks").toInt() + 1);
    });
    watch.start(10);

    // The wait itself returns before the reload runs, so the old two rows are still there.
    platform::Pause(300);
    EXPECT_EQ(appState().timetableRowCount, 2);
    // Waits up to 8 s for the calendar to have been seen and then closed.
    ASSERT_TRUE(WaitUntil([&] { return windowSeen && !QApplication::activeModalWidget(); }, 8000));
    watch.stop();
    EXPECT_TRUE(reloadedWithWindowOpen) << "the reload waited for the window to close";
    EXPECT_EQ(appState().timetableRowCount, 1);
    EXPECT_EQ(m_board->sentSoFar(), "C");
}
