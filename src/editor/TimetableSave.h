#pragma once

#include "editor/TimetableStore.h"

#include <QList>

namespace platform {
class GridControl;
}

// The editor grid's timetable rows (row 1 on) as records of table "铃声", in
// grid order: the texts of "时间" and "铃声" as they stand, an empty track as
// "默认", each weekday ticked or not.
QList<TimetableRecord> EditorGridRecords(const platform::GridControl &grid);

// The editor's closing. After a change it asks "是否确定修改!!!": OK
// replaces table "铃声" with the grid, Cancel throws the changes away;
// either way the system is reloaded. A time still being typed in a cell
// counts as typed. A time that is no time of day, a row without a bell, or
// a save that fails, is told to the operator and keeps the editor open with
// its grid, and the old timetable stays as it was.
void OnEditorClosing();
