/*
 * Hooks the settings menu item to ShowSettings, which opens the dialog modally.
 */
#include "app/Connections.h"
#include "app/SettingsWindow.h"
#include "platform/Pause.h"
#include "state/MainWindow.h"

void ConnectSettingsHandlers(MainWindow &w)
{
    platform::ConnectMenuItem(w.SettingsItem, &w, ShowSettings);
}
