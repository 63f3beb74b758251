#pragma once

#include "platform/WorkbookAnswer.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The first sheet of a workbook as a table of texts, read in this process:
// the work of the workbook reader, the helper program that the system starts
// for each workbook it reads (WorkbookReading). A workbook from another
// machine is read only there, never in the program that rings the bells.
//
// rows[0] is the sheet's row 1, and rows[r][c] the cell of row r + 1 in
// column c (A = 0). Each row ends at its last non-empty cell and the table
// at its last non-empty row, so a cell past the end of its row reads as
// empty.
//
// The kind of workbook is told by the file's first bytes, whatever its name:
// an OLE2 compound file is read as an Excel 97-2003 workbook (.xls, through
// libfreexl), a zip archive as an Office Open XML workbook (.xlsx: its shared
// strings and its first sheet).
//
// Cells come as texts: a text as it stands, a number in its shortest decimal
// form ("0.5", "12"), and in an .xls a cell formatted as a time, a date or
// both as "HH:MM:SS", "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS". An .xlsx cell
// keeps its stored value: a time there is a fraction of a day ("0.34375").
//
// Only the first `columns` columns are read. Returns false with the reason in
// `error` for a file that cannot be read, is no workbook of either kind, is
// protected by a password, is damaged, or holds more than a timetable sheet
// can: more than kMaxSheetRows rows, a cell of the columns read longer than
// kMaxCellCharacters, or (.xlsx) a part or a shared string table larger than
// such a sheet needs.
bool ReadFirstSheet(const QString &path, int columns, QList<QStringList> *rows, QString *error);

} // namespace platform
