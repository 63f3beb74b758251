#pragma once

// The main timetable view's current row, the audition of that row, and the
// list of bell types.

// The operator moved the view's cursor: every row turns blue, the current row
// green, and that row becomes the one the audition plays
// (AppState.selectedRow). The bell clock's red mark goes with it.
void OnTimetableListCursorMoved();

// Plays row AppState.selectedRow at once, whatever its time and weekdays: its
// own track, or else the bell's sound or special kind. It never touches the
// amplifier or the switch-off moment and marks nothing in the view. A
// combined bell auditions its first part; a row the timetable does not have
// (the editor can leave the row beyond the view's) plays nothing.
void OnAuditionClicked();

// The menu item "铃声类型": the bell names in a message box.
void ShowBellTypes();
