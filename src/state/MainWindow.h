#pragma once

#include "ui_MainWindow.h"

#include "platform/MediaPlayer.h"
#include "platform/Timer.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

// The main window: the form's controls (timetable grid, player buttons,
// lamps, canvases, menus) plus the controls that have no face: the media
// player, the three timers and the notification-area icon. The system's
// routines reach every control by its name through mainWindow(); each
// subsystem connects the events of its own controls.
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

    // Called by a handler of closeRequested(): the window stays open.
    void refuseClose();

signals:
    // The title-bar close button, the system menu or Alt+F4 asks to close
    // the window; the shell refuses and only takes it out of sight.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closeRefused = false;
};

// The one main window; valid while it exists.
MainWindow &mainWindow();
bool mainWindowExists();
