#include "state/MainWindow.h"

#include <QCloseEvent>
#include <QStyle>

#include <cassert>

namespace {
MainWindow *theWindow = nullptr;
}

MainWindow &mainWindow()
{
    assert(theWindow);
    return *theWindow;
}

bool mainWindowExists()
{
    return theWindow != nullptr;
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // The built-in pictures are compiled into the system's static library,
    // whose resource object the linker would leave out unless it is named.
    Q_INIT_RESOURCE(resources);
    setupUi(this);
    setFixedSize(size());

    MediaPlayer = new platform::MediaPlayer(this);
    BellClockTimer = new platform::Timer(this);
    BellClockTimer->setAlignedToSeconds(true);
    DailyJobsTimer = new platform::Timer(this);
    // Its ticks fall on the bell clock's, and the clock text turns as the
    // second does.
    DailyJobsTimer->setAlignedToSeconds(true);
    ProgressTimer = new platform::Timer(this);
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setContextMenu(TrayMenu);

    PreviousTrackButton->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    PlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    PauseButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    StopButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    NextTrackButton->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    for (QToolButton *button : {PreviousTrackButton, PlayButton, PauseButton, StopButton,
                                NextTrackButton})
        button->setIconSize(QSize(28, 28));

    theWindow = this;
}

MainWindow::~MainWindow()
{
    theWindow = nullptr;
}

void MainWindow::refuseClose()
{
    m_closeRefused = true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_closeRefused = false;
    emit closeRequested();
    event->setAccepted(!m_closeRefused);
}
