#include "app/AboutWindow.h"
#include "app/CalendarWindow.h"
#include "app/Loading.h"
#include "app/ProgramEntry.h"
#include "app/Shell.h"
#include "app/Skins.h"
#include "app/WiringDiagramWindow.h"
#include "platform/InstallSettings.h"
#include "platform/NotificationArea.h"
#include "platform/Pause.h"
#include "state/Settings.h"

#include "support/DatabaseFiles.h"
#include "support/Recorders.h"
#include "support/RelayBoard.h"
#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/TimetableDays.h"
#include "support/Wait.h"
#include "support/WebTimeServer.h"
#include "support/WindowsColours.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Installed for its lifetime: says whether the desktop has a notification area.
class FakeNotificationArea : public platform::NotificationAreaHost
{
public:
    FakeNotificationArea() { platform::NotificationAreaHost::setInstance(this); }
    ~FakeNotificationArea() override { platform::NotificationAreaHost::setInstance(nullptr); }
    bool available() override { return present; }
    bool present = true;
};

// What a modal window looked like while it was open.
struct SeenDialog {
    QPointer<QWidget> window;
    QString className;
    QString title;
    QSize size;
};

// Triggers `item` and, once the modal window that it opens is showing,
// records that window and closes it as the title-bar close button does.
SeenDialog OpenAndClose(QAction *item)
{
    SeenDialog seen;
    QTimer::singleShot(0, [&seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen = {modal, QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(),
                modal->size()};
        modal->close();
    });
    item->trigger();
    return seen;
}

// Whether `image` holds `colour` (each channel within `tolerance`) within
// two pixels of `at`: a stroke of that colour passes there.
bool PaintedNear(const QImage &image, QPoint at, const QColor &colour, int tolerance = 24)
{
    for (int y = at.y() - 2; y <= at.y() + 2; ++y) {
        for (int x = at.x() - 2; x <= at.x() + 2; ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (qAbs(seen.red() - colour.red()) <= tolerance
                && qAbs(seen.green() - colour.green()) <= tolerance
                && qAbs(seen.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

// What the system shows of the work that menu items do, as short texts in
// the order it shows it: the modal windows that open (each closed as its
// title-bar close button does), the messages, the programs started, and what
// changed since the last look (the weekday override, the timetable's state,
// what plays, the relay board's commands, the timetable's rows). note() adds
// what the test sees itself. look() gathers what came since the previous
// look; waitOver() keeps apart what came before the wait ended.
class WorkSeen
{
public:
    WorkSeen(PtyPair &board, const RecordingMessageBox &messages, const RecordingStarter &starter)
        : m_board(board)
        , m_messages(messages)
        , m_starter(starter)
    {
        m_weekday = weekdayText();
        m_running = appState().timetableRunning;
        m_playing = mainWindow().NowPlayingLabel->text();
        m_rows = appState().timetableRowCount;
        m_messagesSeen = messages.shown.size();
        m_startsSeen = starter.starts.size();
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { closeOpenWindow(); });
        m_poll.start();
    }

    void note(const QString &what)
    {
        catchUp();
        m_current.append(what);
    }
    void look()
    {
        closeOpenWindow();
        catchUp();
        looks.append(m_current);
        m_current.clear();
    }
    void waitOver()
    {
        catchUp();
        inWait = m_current;
        m_current.clear();
    }

    QStringList inWait;
    QList<QStringList> looks;

private:
    static QString weekdayText()
    {
        static const QString names = QStringLiteral("日一二三四五六");
        const AppState &s = appState();
        if (s.weekdayOverride != 1 || s.effectiveWeekday < 1 || s.effectiveWeekday > 7)
            return QStringLiteral("按本日打铃");
        return QStringLiteral("按周") + names[s.effectiveWeekday - 1] + QStringLiteral("打铃");
    }

    void closeOpenWindow()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        note(QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    }

    void catchUp()
    {
        if (const QString weekday = weekdayText(); weekday != m_weekday)
            m_current.append(m_weekday = weekday);
        if (const int running = appState().timetableRunning; running != m_running)
            m_current.append((m_running = running) == 1 ? QStringLiteral("打铃开始") : QStringLiteral("打铃停止"));
        if (const QString playing = mainWindow().NowPlayingLabel->text(); playing != m_playing)
            m_current.append(QStringLiteral("放 ") + (m_playing = playing));
        for (const char command : m_board.sentSoFar())
            m_current.append(QStringLiteral("继电器 ") + QChar::fromLatin1(command));
        if (const int rows = appState().timetableRowCount; rows != m_rows)
            m_current.append(QStringLiteral("作息表 %1 行").arg(m_rows = rows));
        for (; m_messagesSeen < m_messages.shown.size(); ++m_messagesSeen)
            m_current.append(QStringLiteral("消息 ") + m_messages.shown[m_messagesSeen].text.trimmed());
        for (; m_startsSeen < m_starter.starts.size(); ++m_startsSeen)
            m_current.append(QStringLiteral("启动 ") + m_starter.starts[m_startsSeen].program);
    }

    PtyPair &m_board;
    const RecordingMessageBox &m_messages;
    const RecordingStarter &m_starter;
    QTimer m_poll;
    QStringList m_current;
    QString m_weekday;
    int m_running = 0;
    QString m_playing;
    int m_rows = 0;
    qsizetype m_messagesSeen = 0;
    qsizetype m_startsSeen = 0;
};

class ShellTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        keepLoadsOffline();
    }

    FakeNotificationArea m_tray;
    RecordingMessageBox m_messages;
};

} // namespace

TEST_F(ShellTest, TrayIconShowsTheBuiltInBellAndRightClickOpensTrayMenu)
{
    // A missing picture gives an icon that is not null but paints nothing.
    EXPECT_FALSE(m_window->TrayIcon->icon().pixmap(32, 32).isNull());
    EXPECT_EQ(m_window->TrayIcon->contextMenu(), m_window->TrayMenu);
    EXPECT_TRUE(m_window->TrayIcon->isVisible()) << "in the notification area from the start";
    // A right click is the menu's alone: the window stays out of sight.
    m_window->show();
    m_window->close();
    emit m_window->TrayIcon->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(m_window->isVisible());
}

// Closed while the timetable runs, the window hides; the bell clock rings
// on, and a click on the icon brings the window back with the grid's cursor
// on the row last rung, its colours as the bell clock left them.
TEST_F(ShellTest, ClosedWindowKeepsRingingAndIconClickShowsLastRungRow)
{
    QDir().mkpath(dataPath(QStringLiteral("铃声")));
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("上课")), 0.5));
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("下课")), 0.5));
    const QStringList everyDay(7, QStringLiteral("是"));
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                       {{QStringLiteral("8:00:00"), QStringLiteral("上课"),
                                         QStringLiteral("默认"), everyDay},
                                        {QStringLiteral("8:45:00"), QStringLiteral("下课"),
                                         QStringLiteral("默认"), everyDay}}));
    writeSettings({QStringLiteral("打铃状态=1")});
    TestClock clock(Monday(7, 30, 0));
    InstantPause pause(&clock);
    // The program's own start, in its data folder: it sets the row that the
    // icon shows before any bell has rung.
    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(appState().dataDir);
    OnMainWindowCreated();
    QDir::setCurrent(workingFolder);
    ApplySkin(0);
    ASSERT_EQ(m_window->BellClockTimer->period(), 1000);
    m_window->show();
    m_window->TimetableListGrid->placeCursor(2, 1);

    // No bell yet: the icon shows the first row.
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    emit m_window->TrayIcon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->TimetableListGrid->cursorRow(), 1);
    EXPECT_EQ(m_window->TimetableListGrid->cursorColumn(), 0);

    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(m_window->isMinimized());
    EXPECT_TRUE(m_window->TrayIcon->isVisible());
    EXPECT_EQ(m_window->BellClockTimer->period(), 1000);

    clock.set(Monday(8, 45, 0));
    emit m_window->BellClockTimer->tick();
    EXPECT_EQ(appState().lastRungRow, 2);
    EXPECT_EQ(appState().playPath, bellPath(QStringLiteral("下课")));
    EXPECT_FALSE(m_window->isVisible());

    m_window->TimetableListGrid->placeCursor(1, 1);
    emit m_window->TrayIcon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->TimetableListGrid->cursorRow(), 2);
    EXPECT_EQ(m_window->TimetableListGrid->cursorColumn(), 0);
    EXPECT_EQ(m_window->TimetableListGrid->cellColour(2, 0), kRed);
    EXPECT_EQ(m_window->TimetableListGrid->cellColour(1, 0), kBlue);
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

// With no notification area a hidden window could never come back: closing
// minimises it instead, and it stays reachable.
TEST_F(ShellTest, WithoutNotificationAreaCloseMinimises)
{
    const struct {
        const char *name;
        bool areaPresent;
        bool iconShown;
    } cases[] = {
        {"no notification area", false, true},
        {"icon not in the area", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_tray.present = c.areaPresent;
        m_window->TrayIcon->setVisible(c.iconShown);
        m_window->showNormal();
        EXPECT_FALSE(m_window->close());
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_TRUE(m_window->isMinimized());
        emit m_window->TrayIcon->activated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_FALSE(m_window->isMinimized());
    }
}

// Both "退出" items save the music position, write no other key, leave the
// player playing and end with exit code 0.
TEST_F(ShellTest, ExitSavesMusicPositionAndEndsWithZero)
{
    const QString track = dataPath(QStringLiteral("曲.wav"));
    ASSERT_TRUE(WriteToneWav(track, 5.0));
    for (QAction *item : {m_window->ExitItem, m_window->TrayExitItem}) {
        SCOPED_TRACE(item->objectName().toStdString());
        writeSettings({QStringLiteral("打铃状态=1"), QStringLiteral("音乐位置=3"),
                       QStringLiteral("标题=澄川中学")});
        appState().musicIndex = 7;
        m_window->MediaPlayer->setURL(track);
        m_window->MediaPlayer->play();

        RecordingExit exit;
        int code = -1;
        try {
            item->trigger();
        } catch (const ProgramEnded &ended) {
            code = ended.code;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadSetting(QStringLiteral("音乐位置")), QStringLiteral("7"));
        EXPECT_EQ(ReadSetting(QStringLiteral("打铃状态")), QStringLiteral("1"));
        EXPECT_EQ(ReadSetting(QStringLiteral("标题")), QStringLiteral("澄川中学"));
        EXPECT_NE(m_window->MediaPlayer->status(), platform::MediaPlayer::kStatusStopped);
        EXPECT_NE(m_window->MediaPlayer->status(), platform::MediaPlayer::kStatusReady);
        m_window->MediaPlayer->stop();
    }
}

// The viewer is the installation's help_viewer, a command line of its own;
// the help file's path, blanks and all, is one argument after it.
TEST_F(ShellTest, HelpStartsTheViewerWithThePathAsOneArgument)
{
    appState().dataDir = m_dir.path() + QStringLiteral("/学校 广播室");
    QDir().mkpath(appState().dataDir);
    const QString help = appState().dataDir + QStringLiteral("/澄川铃声系统.chm");
    const struct {
        const char *viewer; // nullptr: the setting is not given
        QString program;
        QStringList arguments;
    } cases[] = {
        {nullptr, QStringLiteral("xdg-open"), {help}},
        {"xchm", QStringLiteral("xchm"), {help}},
        {"\"/opt/help viewer/bin/view\" --fullscreen", QStringLiteral("/opt/help viewer/bin/view"),
         {QStringLiteral("--fullscreen"), help}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewer ? c.viewer : "default");
        platform::WriteInstallSetting(QStringLiteral("help_viewer"), QString::fromUtf8(c.viewer));
        for (QAction *item : {m_window->HelpItem, m_window->TrayHelpItem}) {
            RecordingStarter starter;
            item->trigger();
            ASSERT_EQ(starter.starts.size(), 1);
            EXPECT_EQ(starter.starts[0].program, c.program);
            EXPECT_EQ(starter.starts[0].arguments, c.arguments);
        }
    }

    // A help file copied from Windows with its name in capitals is found.
    platform::WriteInstallSetting(QStringLiteral("help_viewer"), QString());
    QFile(appState().dataDir + QStringLiteral("/澄川铃声系统.CHM")).open(QIODevice::WriteOnly);
    RecordingStarter starter;
    OpenHelp();
    ASSERT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(starter.starts[0].arguments,
              QStringList{appState().dataDir + QStringLiteral("/澄川铃声系统.CHM")});
}

// No viewer at all (only the environment can give an empty one) starts
// nothing and reports nothing.
TEST_F(ShellTest, HelpWithAnEmptyViewerStartsNothing)
{
    if (!RunsWith({{"VEMRA_HELP_VIEWER", QByteArray()}}))
        return;
    QFile(dataPath(QStringLiteral("澄川铃声系统.chm"))).open(QIODevice::WriteOnly);
    RecordingStarter none;
    OpenHelp();
    EXPECT_TRUE(none.starts.isEmpty());
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

// The real start: a viewer script receives exactly one argument, the path.
TEST_F(ShellTest, HelpViewerProgramReceivesThePath)
{
    appState().dataDir = m_dir.path() + QStringLiteral("/学校 广播室");
    QDir().mkpath(appState().dataDir);
    const QString script = m_dir.path() + QStringLiteral("/viewer.sh");
    const QString out = m_dir.path() + QStringLiteral("/viewer.out");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n{ echo \"$#\"; echo \"$1\"; } > \"$0.part\" && mv \"$0.part\" \""
                   + out.toUtf8() + "\"\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    platform::WriteInstallSetting(QStringLiteral("help_viewer"), script);
    m_window->HelpItem->trigger();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(out); }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("1\n") + appState().dataDir + QStringLiteral("/澄川铃声系统.chm\n"));
}

// Each menu item opens a new modal window, without title text, that is gone
// once closed; the main window's timers are untouched.
TEST_F(ShellTest, MenuItemsOpenFreshModalWindows)
{
    const struct {
        QAction *item;
        const char *className;
        QSize size;
    } cases[] = {
        {m_window->AboutItem, "AboutWindow", QSize(392, 272)},
        {m_window->TrayAboutItem, "AboutWindow", QSize(392, 272)},
        {m_window->CalendarItem, "CalendarWindow", QSize(365, 262)},
        {m_window->WiringDiagramItem, "WiringDiagramWindow", QSize(696, 464)},
    };
    m_window->show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        for (int opening = 0; opening < 2; ++opening) {
            const SeenDialog seen = OpenAndClose(c.item);
            EXPECT_EQ(seen.className, QString::fromLatin1(c.className));
            EXPECT_EQ(seen.title, QString());
            EXPECT_EQ(seen.size, c.size);
            EXPECT_TRUE(seen.window.isNull()) << "the window is destroyed once closed";
        }
    }
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(ShellTest, AboutWindowHoldsBannerVersionAndContactLines)
{
    AboutWindow about;
    EXPECT_EQ(about.BannerPicture->geometry(), QRect(QPoint(0, 0), about.size()));
    EXPECT_EQ(about.VersionLabel->text(), QStringLiteral("版本 ver1.0"));
    EXPECT_EQ(about.VersionLabel->pos(), QPoint(288, 16));
    EXPECT_EQ(about.ContactLabel->pos(), QPoint(88, 128));
    EXPECT_EQ(about.AddressLabel->pos(), QPoint(88, 151));
    EXPECT_EQ(about.SignatureLabel->pos(), QPoint(209, 224));
    for (QLabel *label : {about.ContactLabel, about.AddressLabel, about.SignatureLabel})
        EXPECT_FALSE(label->text().isEmpty());

    WiringDiagramWindow wiring;
    EXPECT_EQ(wiring.WiringPicture->geometry(), QRect(0, 0, 696, 464));
    // The pictures are drawn, not loaded: the About banner's golden bell, and
    // the wiring picture's three cables in their colours (USB control cable,
    // amplifier cord, mains cord).
    EXPECT_TRUE(PaintedNear(about.grab().toImage(), QPoint(46, 70), QColor(0xf2, 0xc1, 0x4e)));
    const QImage picture = wiring.grab().toImage();
    EXPECT_TRUE(PaintedNear(picture, QPoint(265, 194), QColor(0x29, 0x80, 0xb9)));
    EXPECT_TRUE(PaintedNear(picture, QPoint(424, 211), QColor(0x27, 0xae, 0x60)));
    EXPECT_TRUE(PaintedNear(picture, QPoint(289, 259), QColor(0xc0, 0x39, 0x2b)));
}

// While the main window is hidden, a window opened from the icon's menu is
// the last one in sight: closing it must not end the program.
TEST_F(ShellTest, ClosingTheLastWindowInSightLeavesTheProgramRunning)
{
    // Sees the quit that Qt asks for when the last window in sight closes.
    struct QuitWatcher : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            quitAsked |= event->type() == QEvent::Quit;
            return false;
        }
        bool quitAsked = false;
    } watcher;
    qApp->installEventFilter(&watcher);

    m_window->show();
    m_window->close();
    ASSERT_FALSE(m_window->isVisible());
    SeenDialog seen;
    QTimer::singleShot(0, [&] {
        seen = OpenAndClose(m_window->TrayAboutItem);
        QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    });
    EXPECT_EQ(QCoreApplication::exec(), 7);
    qApp->removeEventFilter(&watcher);
    EXPECT_EQ(seen.className, QStringLiteral("AboutWindow"));
    EXPECT_FALSE(watcher.quitAsked);
}

// A menu item can be chosen with no click in the program's window, so with
// no input event for a wait to hold: a desktop panel that draws the icon's
// menu itself, or a global menu bar, triggers it over D-Bus, and the wait
// handles that call like any other message. None of the items acts inside the
// wait, which ends on time; each acts after it, in the order chosen. (Only
// the two "退出" items are left out: they end the program.) A look chosen
// after each item, held as they are, shows what that item did.
TEST_F(ShellTest, MenuItemsChosenDuringAWaitActAfterIt)
{
    // A loaded system with something to show for every item: a relay board
    // on COM1, a bell, a track to play and a time server; a timetable of
    // three rows waits on disk for the reset's reload.
    PtyRelayBoard board(m_dir.path());
    ASSERT_TRUE(board.isPlugged());
    writeSettings({QStringLiteral("port=1"), QStringLiteral("音乐位置=1")});
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("铃声"))));
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("音乐"))));
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("上课")), 0.5));
    ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("音乐/一.wav")), 0.5));
    const BellRow row{QStringLiteral("8:00:00"), QStringLiteral("上课")};
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {row}));
    LoadSystem();
    ASSERT_EQ(board.sentSoFar(), QByteArray("C"));
    ASSERT_EQ(appState().timetableRowCount, 1);
    ASSERT_EQ(appState().timetableRunning, 0);
    ASSERT_EQ(appState().weekdayOverride, 0);
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {row, row, row}));

    WebTimeServer timeServer;
    timeServer.date = "Wed, 06 Mar 2024 09:00:00 GMT";
    platform::WriteInstallSetting(QStringLiteral("time_server"), timeServer.address());
    RecordingSystemClock systemClock;
    RecordingStarter starter;
    WorkSeen seen(board, m_messages, starter);
    timeServer.onRequest = [&seen] { seen.note(QStringLiteral("对时请求")); };
    QAction look;
    platform::ConnectMenuItem(&look, m_window.get(), [&seen] { seen.look(); });

    MainWindow &w = *m_window;
    const struct {
        QAction *item;
        QStringList shows;
    } cases[] = {
        {w.LoadTimetableFileItem, {QStringLiteral("QFileDialog")}},
        {w.BackupTimetableItem, {QStringLiteral("QFileDialog")}},
        {w.CalendarItem, {QStringLiteral("CalendarWindow")}},
        {w.PlayMusicItem, {QStringLiteral("放 一.wav")}},
        {w.PlayAnthemItem, {QStringLiteral("放 升旗音乐")}},
        {w.PlayChosenFileItem, {QStringLiteral("QFileDialog")}},
        {w.BellTypesItem, {QStringLiteral("消息 上课  天气预报  放音乐  语音朗读  播电台")}},
        {w.RelayStateItem, {QStringLiteral("继电器 C")}},
        {w.StartTimetableItem, {QStringLiteral("打铃开始")}},
        {w.StopTimetableItem, {QStringLiteral("打铃停止")}},
        {w.MondayItem, {QStringLiteral("按周一打铃")}},
        {w.TuesdayItem, {QStringLiteral("按周二打铃")}},
        {w.WednesdayItem, {QStringLiteral("按周三打铃")}},
        {w.ThursdayItem, {QStringLiteral("按周四打铃")}},
        {w.FridayItem, {QStringLiteral("按周五打铃")}},
        {w.SaturdayItem, {QStringLiteral("按周六打铃")}},
        {w.SundayItem, {QStringLiteral("按周日打铃")}},
        {w.SettingsItem, {QStringLiteral("SettingsWindow")}},
        {w.SyncClockItem, {QStringLiteral("对时请求")}},
        {w.TrayHelpItem, {QStringLiteral("启动 xdg-open")}},
        {w.TrayAboutItem, {QStringLiteral("AboutWindow")}},
        {w.HelpItem, {QStringLiteral("启动 xdg-open")}},
        {w.WiringDiagramItem, {QStringLiteral("WiringDiagramWindow")}},
        {w.AboutItem, {QStringLiteral("AboutWindow")}},
        // The reload reads the timetable anew and asks the board for its state.
        {w.ResetSystemItem, {QStringLiteral("继电器 C"), QStringLiteral("作息表 3 行")}},
    };

    bool chosenInTheWait = false;
    QTimer::singleShot(20, [&] {
        chosenInTheWait = platform::WaitInProgress();
        for (const auto &c : cases) {
            c.item->trigger();
            look.trigger();
        }
    });
    QElapsedTimer held;
    held.start();
    platform::Pause(200);
    const qint64 waited = held.elapsed();
    seen.waitOver();
    ASSERT_TRUE(chosenInTheWait);
    // The wait ends when its time is up: not before, and not after the work
    // of any item either, which would hold it: none of that work, not even a
    // look, had run when it returned.
    EXPECT_GE(waited, 200);
    EXPECT_EQ(seen.inWait, QStringList()) << "acted inside the wait";
    EXPECT_TRUE(seen.looks.isEmpty()) << "looked inside the wait";

    ASSERT_TRUE(WaitUntil([&] { return seen.looks.size() == qsizetype(std::size(cases)); }, 30000));
    for (qsizetype i = 0; i < seen.looks.size(); ++i) {
        SCOPED_TRACE(cases[i].item->objectName().toStdString());
        EXPECT_EQ(seen.looks[i], cases[i].shows);
    }
    EXPECT_EQ(systemClock.set.size(), 1);
}

// Qt's own texts are Chinese like the rest of the program once the start-up
// has installed Qt's translation, whatever the machine's locale.
TEST(QtTexts, StandardButtonsReadChinese)
{
    InstallQtTranslation();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes
                           | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
}
