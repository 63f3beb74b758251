#pragma once

#include "ui_MainWindow.h"

#include "platform/MediaPlayer.h"
#include "platform/Timer.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

// The main window: the form's controls (timetable grid, player buttons,
// lamps, canvases, menus) plus the controls that have no face: the media
// player, the three timers and the notification-area icon. The system's
// routines reach every control by its name through mainWindow().
class MainWindow : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    platform::MediaPlayer *MediaPlayer;
    platform::Timer *BellClockTimer;
    platform::Timer *DailyJobsTimer;
    platform::Timer *ProgressTimer;
    QSystemTrayIcon *TrayIcon;

protected:
    // The title-bar close button, the system menu and Alt+F4 ask the shell
    // (OnMainWindowCloseRequest), which refuses: the window only goes out of
    // sight.
    void closeEvent(QCloseEvent *event) override;
};

// The one main window; valid while it exists.
MainWindow &mainWindow();
bool mainWindowExists();
