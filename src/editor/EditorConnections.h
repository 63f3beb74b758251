#pragma once

class MainWindow;

// Connects the button that opens the timetable editor.
void ConnectEditorHandlers(MainWindow &window);
