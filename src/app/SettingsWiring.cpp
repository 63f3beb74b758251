/*
 * Connects the menu item "系统设置" to ShowSettings on the main window.
 */
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/Wiring.h"
#include "platform/Pause.h"

void ConnectSettingsHandlers(MainWindow &w)
{
    platform::ConnectMenuItem(w.SettingsItem, &w, ShowSettings);
}
