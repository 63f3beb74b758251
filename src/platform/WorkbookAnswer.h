#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// What a timetable sheet can hold, and so all that the workbook reader hands
// back: a sheet of an .xls has at most 65536 rows; a timetable has ten
// columns; a cell holds a time, a bell's name, a track's path (a path is at
// most 4096 bytes on Linux) or a tick. Ten columns of 65536 rows of such
// cells stay well inside the answer's bound.
inline constexpr int kMaxSheetRows = 65536;
inline constexpr int kMaxSheetColumns = 10;
inline constexpr int kMaxCellCharacters = 4096;
inline constexpr qsizetype kMaxAnswerBytes = 32 * 1024 * 1024;

// The first sheet of a workbook as the reader saw it: `rows` when `read`,
// else the reason in `error`. rows[r][c] is the cell of sheet row r + 1 in
// column c (A = 0); each row ends at its last non-empty cell and the table
// at its last non-empty row.
struct SheetReading {
    bool read = false;
    QList<QStringList> rows;
    QString error;
};

// The reader's answer on its standard output, integers as 32-bit little
// endian: the mark "VWR1"; 1 and the number of rows, each row its number of
// cells and each cell its length in bytes and its UTF-8 text; or 0, the
// reason's length and the reason in UTF-8. Nothing follows. A table whose
// answer would pass kMaxAnswerBytes is answered, once the count passes the
// bound, with the reason "the first sheet holds more text than a timetable
// can" instead.
QByteArray EncodeSheetAnswer(const SheetReading &reading);

// Takes an answer apart, trusting nothing in it: false, with what is wrong
// in `why`, for anything but one whole answer within the bounds above, of
// at most `columns` cells a row, in valid UTF-8.
bool DecodeSheetAnswer(const QByteArray &answer, int columns, SheetReading *reading, QString *why);

} // namespace platform
