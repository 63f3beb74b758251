#pragma once

class MainWindow;

// Connects the main window's buttons, menu items, timers and events to the
// routines of each subsystem. Each subsystem connects its own controls
// (its *Connections.h); this joins them, once, for the one main window.
void ConnectHandlers(MainWindow &window);

// The shell's own: close, the notification-area icon, help, About, calendar,
// the wiring picture and exit.
void ConnectShellHandlers(MainWindow &window);
// The settings dialog's menu item.
void ConnectSettingsHandlers(MainWindow &window);
