#include "app/AboutWindow.h"
#include "app/CalendarWindow.h"
#include "app/Loading.h"
#include "app/ProgramEntry.h"
#include "app/Shell.h"
#include "app/Skins.h"
#include "app/WiringDiagramWindow.h"
#include "platform/NotificationArea.h"
#include "platform/Pause.h"
#include "state/Settings.h"

#include "support/DatabaseFiles.h"
#include "support/Recorders.h"
#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TimetableDays.h"
#include "support/Wait.h"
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

// Records each modal window as it opens, and whether a wait was open then,
// and closes it as its title-bar close button does.
class ModalWindowCloser : public QObject
{
public:
    struct Opened {
        QString className;
        bool insideWait;
    };

    // Windows are recorded as they are shown, in that order: a window that a
    // held menu item opens does not hold the items behind it, so their
    // windows can open on top of it before the first one is closed.
    ModalWindowCloser()
    {
        qApp->installEventFilter(this);
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible())
                modal->close();
        });
        m_poll.start();
    }
    ~ModalWindowCloser() override { qApp->removeEventFilter(this); }

    QList<Opened> opened;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal())
                opened.append({QString::fromLatin1(widget->metaObject()->className()),
                               platform::WaitInProgress()});
        }
        return false;
    }

private:
    QTimer m_poll;
};

class ShellTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        keepLoadsOffline();
        qunsetenv("VEMRA_HELP_VIEWER");
    }
    void TearDown() override
    {
        qunsetenv("VEMRA_RELAY_DEVICE");
        qunsetenv("VEMRA_HELP_VIEWER");
        SystemFixture::TearDown();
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
        if (c.viewer)
            qputenv("VEMRA_HELP_VIEWER", c.viewer);
        else
            qunsetenv("VEMRA_HELP_VIEWER");
        for (QAction *item : {m_window->HelpItem, m_window->TrayHelpItem}) {
            RecordingStarter starter;
            item->trigger();
            ASSERT_EQ(starter.starts.size(), 1);
            EXPECT_EQ(starter.starts[0].program, c.program);
            EXPECT_EQ(starter.starts[0].arguments, c.arguments);
        }
    }

    // A help file copied from Windows with its name in capitals is found.
    qunsetenv("VEMRA_HELP_VIEWER");
    QFile(appState().dataDir + QStringLiteral("/澄川铃声系统.CHM")).open(QIODevice::WriteOnly);
    RecordingStarter starter;
    OpenHelp();
    ASSERT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(starter.starts[0].arguments,
              QStringList{appState().dataDir + QStringLiteral("/澄川铃声系统.CHM")});

    // No viewer at all starts nothing and reports nothing.
    qputenv("VEMRA_HELP_VIEWER", "");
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
    qputenv("VEMRA_HELP_VIEWER", script.toUtf8());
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
// handles that call like any other message. None of them acts inside the
// wait, which ends on time; each acts after it, in the order chosen.
TEST_F(ShellTest, MenuItemsChosenDuringAWaitActAfterIt)
{
    RecordingStarter starter;
    ModalWindowCloser closer;
    const QList<QAction *> items = {
        m_window->TrayAboutItem,     m_window->CalendarItem,       m_window->WiringDiagramItem,
        m_window->SettingsItem,      m_window->LoadTimetableFileItem,
        m_window->BackupTimetableItem, m_window->PlayChosenFileItem, m_window->BellTypesItem,
        m_window->TrayHelpItem,      m_window->StartTimetableItem, m_window->MondayItem,
    };
    ASSERT_EQ(appState().timetableRunning, 0);
    ASSERT_EQ(appState().weekdayOverride, 0);

    QTimer::singleShot(20, [&] {
        for (QAction *item : items)
            item->trigger();
    });
    QElapsedTimer held;
    held.start();
    platform::Pause(200);
    const qint64 waited = held.elapsed();
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 450);

    // Nothing acted inside the wait.
    EXPECT_TRUE(closer.opened.isEmpty());
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(starter.starts.isEmpty());
    EXPECT_EQ(appState().timetableRunning, 0);
    EXPECT_EQ(appState().weekdayOverride, 0);

    ASSERT_TRUE(WaitUntil([&] { return appState().weekdayOverride == 1; }));
    QStringList windows;
    for (const ModalWindowCloser::Opened &window : closer.opened) {
        windows << window.className;
        EXPECT_FALSE(window.insideWait) << window.className.toStdString();
    }
    EXPECT_EQ(windows, (QStringList{QStringLiteral("AboutWindow"), QStringLiteral("CalendarWindow"),
                                    QStringLiteral("WiringDiagramWindow"),
                                    QStringLiteral("SettingsWindow"), QStringLiteral("QFileDialog"),
                                    QStringLiteral("QFileDialog"), QStringLiteral("QFileDialog")}));
    EXPECT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(appState().timetableRunning, 1);
    EXPECT_EQ(appState().effectiveWeekday, 2);
    EXPECT_TRUE(m_window->MondayItem->isChecked());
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
