#pragma once

namespace platform {
class GridControl;
}

// The click handler of the editor's "导出" button: the timetable as `grid`
// shows it goes into a new workbook that opens in the spreadsheet program.
void ExportTimetable(const platform::GridControl &grid);
