#pragma once

#include <QString>

// The frame of the main window: closing it hides it, the notification-area
// icon brings it back, and "退出" is the operator's one way to end the
// program. The small windows of the menus open from here.

// Handler of the main window's close request: the window goes out of sight
// (hidden behind the notification-area icon, or minimised where the desktop
// has no notification area) and the close is refused, so the program goes on
// ringing, playing and listening. Always false.
bool OnMainWindowCloseRequest();

// Handler of a click on the notification-area icon: the timetable grid's
// cursor on the row of the last bell rung, then the window shown.
void OnTrayIconClick();

// Handler of the two "退出" items: saves the music position ("音乐位置") and
// ends the program with exit code 0. Playback goes on to the end of the
// process and the relay board keeps its state.
void ExitProgram();

// The help file of the data folder, "澄川铃声系统.chm" whatever the case of
// its name's letters.
QString HelpFilePath();

// Opens the help file with the installation's `help_viewer`, the path given
// as one argument; not waited for, not checked.
void OpenHelp();

// Each opens a fresh modal window and returns when the operator closes it;
// the main window's clocks and listeners run on meanwhile.
void ShowAbout();
void ShowCalendar();
void ShowWiringDiagram();
