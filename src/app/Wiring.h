#pragma once

class MainWindow;

// Connects the main window's buttons, menu items, timers and events to the
// routines of each subsystem. Each subsystem wires its own controls.
void ConnectHandlers(MainWindow &window);

void ConnectShellHandlers(MainWindow &window);
void ConnectPlaybackHandlers(MainWindow &window);
void ConnectSchedulerHandlers(MainWindow &window);
void ConnectBellClockHandlers(MainWindow &window);
void ConnectEditorHandlers(MainWindow &window);
void ConnectTimetableFileHandlers(MainWindow &window);
void ConnectRemoteHandlers(MainWindow &window);
void ConnectSettingsHandlers(MainWindow &window);
