#include "app/Shell.h"

#include "app/AboutWindow.h"
#include "app/CalendarWindow.h"
#include "app/WiringDiagramWindow.h"
#include "platform/FileSearch.h"
#include "platform/InstallSettings.h"
#include "platform/NotificationArea.h"
#include "platform/ProgramLauncher.h"
#include "state/AppState.h"
#include "state/MainWindow.h"
#include "state/Settings.h"

bool OnMainWindowCloseRequest()
{
    MainWindow &w = mainWindow();
    // Hidden with no icon to click, the window could never come back: where
    // the desktop has no notification area it stays on the task bar instead.
    if (platform::NotificationAreaAvailable() && w.TrayIcon->isVisible())
        w.setVisible(false);
    else
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
    return false;
}

void OnTrayIconClick()
{
    MainWindow &w = mainWindow();
    w.TimetableListGrid->placeCursor(appState().lastRungRow, 0);
    w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
    w.setVisible(true);
    w.raise();
    w.activateWindow();
}

void ExitProgram()
{
    WriteSetting(QStringLiteral("音乐位置"), QString::number(appState().musicIndex));
    EndProgram();
}

QString HelpFilePath()
{
    // Copied from a Windows machine the file may be "澄川铃声系统.CHM".
    return platform::ExistingFilePath(appState().dataDir, QStringLiteral("澄川铃声系统.chm"));
}

void OpenHelp()
{
    platform::StartCommandLine(platform::InstallSetting(QStringLiteral("help_viewer")),
                               {HelpFilePath()});
}

void ShowAbout()
{
    AboutWindow window;
    window.exec();
}

void ShowCalendar()
{
    CalendarWindow window;
    window.exec();
}

void ShowWiringDiagram()
{
    WiringDiagramWindow window;
    window.exec();
}
