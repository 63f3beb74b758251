#include "app/Connections.h"
#include "app/Shell.h"
#include "platform/NotificationArea.h"
#include "platform/Pause.h"
#include "state/MainWindow.h"

#include <QGuiApplication>
#include <QIcon>

using platform::ConnectHandler;
using platform::ConnectMenuItem;

void ConnectShellHandlers(MainWindow &w)
{
    // The main window is often hidden behind its icon: closing the last
    // window in sight (an About box opened from the icon's menu, a message
    // box) must not end the program. Only "退出" does.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // The title-bar close button, the system menu and Alt+F4: the window goes
    // out of sight and stays alive.
    QObject::connect(&w, &MainWindow::closeRequested, &w, [&w] {
        if (!OnMainWindowCloseRequest())
            w.refuseClose();
    });

    for (QAction *item : {w.ExitItem, w.TrayExitItem})
        ConnectMenuItem(item, &w, ExitProgram);
    for (QAction *item : {w.HelpItem, w.TrayHelpItem})
        ConnectMenuItem(item, &w, OpenHelp);
    for (QAction *item : {w.AboutItem, w.TrayAboutItem})
        ConnectMenuItem(item, &w, ShowAbout);
    ConnectMenuItem(w.CalendarItem, &w, ShowCalendar);
    ConnectMenuItem(w.WiringDiagramItem, &w, ShowWiringDiagram);

    // A right click pops TrayMenu up at the mouse: it is the icon's context
    // menu, which the icon shows itself (and which panels that draw their own
    // menus receive over D-Bus), so only the click is ours.
    ConnectHandler(w.TrayIcon, &QSystemTrayIcon::activated, &w,
                   [](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger)
                           OnTrayIconClick();
                   });
    // In the notification area from the start, so that a close before the
    // first load has ended still has a way back; every load sets the icon
    // and its tooltip again. Shown also while the desktop has no area yet:
    // the icon moves in when a panel starts after the program. A headless
    // run (the offscreen platform) has no desktop for a panel to start on:
    // there the icon is shown only where an area is reported.
    const QIcon icon(QStringLiteral(":/vemra.png"));
    w.TrayIcon->setIcon(icon);
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")
        || platform::NotificationAreaAvailable())
        w.TrayIcon->show();
    // The same bell on the task bar and in the window switcher.
    QGuiApplication::setWindowIcon(icon);
}
