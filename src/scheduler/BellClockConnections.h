#pragma once

class MainWindow;

// Connects the bell clock's timer to its tick.
void ConnectBellClockHandlers(MainWindow &window);
