#pragma once

class MainWindow;

// Connects the menu items that load, back up and reset the timetable.
void ConnectTimetableFileHandlers(MainWindow &window);
