#pragma once

#include <QString>

namespace platform {
class GridControl;
}

// The click handler of the editor's "导出" button: the timetable as `grid`
// shows it goes into a new workbook that opens in the spreadsheet program.
void ExportTimetable(const platform::GridControl &grid);

// Writes the workbook that the export opens to `path`: row 1 the headers
// "时间", "铃声", "曲目", "周一" .. "周七", then grid row i as sheet row
// i + 1, its texts unchanged and each weekday tick as "是" or "否". Returns
// false with the reason in `error`.
bool WriteTimetableWorkbook(const platform::GridControl &grid, const QString &path, QString *error);
