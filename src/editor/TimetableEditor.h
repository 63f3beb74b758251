#pragma once

#include <QString>

class TimetableEditorWindow;

// The timetable editor: the loaded timetable in a grid of ten columns
// ("时间", "铃声", "曲目", then the weekdays Monday first and Sunday last),
// rows added, inserted and deleted, a weekday column ticked whole. The
// editor leaves the loaded timetable and the database alone; its closing
// decides whether the grid is saved (TimetableSave.h).

// The drop-down item that opens the combined-bell chooser.
inline QString CombinedBellItem()
{
    return QStringLiteral("铃1+铃2……");
}

// Grid columns of the editor.
constexpr int kTimeColumn = 0;
constexpr int kBellColumn = 1;
constexpr int kTrackColumn = 2;
constexpr int kFirstWeekdayColumn = 3; // "周一"
constexpr int kLastWeekdayColumn = 9;  // "周日"

// The WeekdayNumber (1 = Sunday ... 7 = Saturday) of weekday column c.
int WeekdayOfColumn(int column);

// The open editor, or nullptr.
TimetableEditorWindow *timetableEditorWindow();
// True when the editor is open and `row` is one of its timetable rows.
bool IsEditorTimetableRow(int row);

// EditTimetableButton: opens the editor over the main window.
void OnEditTimetableClicked();

void OnEditorCreated();
void OnEditorCursorMoved();
void OnEditorHeaderClicked(int column);
void OnEditorCellEdited();
void OnCheckAllClicked();
void OnInsertRowClicked();
void OnAddRowClicked();
void OnDeleteRowClicked();
// Closes the editor; the save runs in its closing.
void OnEditorSaveClicked();

// On the cursor row: a row without a track of its own, or whose bell brings
// its own sound (a special kind or a combined bell), gets track "默认".
void DefaultTrackRule();
