#pragma once

class MainWindow;

// Connects the timetable view, the amplifier buttons, the daily-jobs clock and the scheduler's menu items.
void ConnectSchedulerHandlers(MainWindow &window);
