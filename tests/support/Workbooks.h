#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Workbook files made for tests, in the two forms that uploads come in.

// One cell of an .xls sheet: a text, or a number formatted as a time of day
// ("h:mm:ss"), the way a spreadsheet stores a time typed into a cell.
struct XlsCell {
    XlsCell(const QString &text) : text(text) {}
    static XlsCell time(double dayFraction)
    {
        XlsCell cell{QString()};
        cell.dayFraction = dayFraction;
        return cell;
    }

    QString text;
    double dayFraction = -1; // a time cell when 0 or more
};

// Writes an Excel 97-2003 workbook (BIFF8 in an OLE2 compound file) with one
// sheet holding `rows` (rows[r][c] at row r + 1, column c), as a spreadsheet
// program saves it: texts in the shared string table, times as numbers with
// a time format. Returns false when the file cannot be written.
bool WriteXlsWorkbook(const QString &path, const QList<QList<XlsCell>> &rows);

// Rows of text cells, for WriteXlsWorkbook.
QList<QList<XlsCell>> XlsRows(const QList<QStringList> &rows);

// Writes a zip archive holding `parts` (name -> bytes): an .xlsx made by hand
// when its parts must differ from what the program's own writer makes.
bool WriteZipArchive(const QString &path, const QMap<QString, QByteArray> &parts);

// Writes an .xls of a timetable's header and one row, damaged in one byte
// (the length of its fourth cell record raised to 127) so that the
// spreadsheet library that reads .xls files crashes on it.
bool WriteXlsThatCrashesItsReader(const QString &path);

// The parts of a small .xlsx whose first sheet holds `rows` as inline texts
// and whose shared string table is `sharedStrings` (the whole part).
QMap<QString, QByteArray> XlsxParts(const QList<QStringList> &rows, const QByteArray &sharedStrings);

// An unpacking bomb: an .xlsx of `rows` whose shared string table unpacks to
// `unpackedBytes` of empty texts ("<si/>") from a packed file a thousandth of
// that size.
bool WriteSharedStringsBomb(const QString &path, const QList<QStringList> &rows, qsizetype unpackedBytes);

// What the import's reason says of a reader that crashed. A reader built with
// AddressSanitizer catches its own crash, reports it and ends with code 1.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr char kReaderCrashed[] = "the workbook reader ended with code 1";
#else
inline constexpr char kReaderCrashed[] = "the workbook reader crashed";
#endif

// Imports the workbook at `path` into the timetable as an upload does, the
// reload left out, and waits (at most `limitMs`) for the outcome; false with
// the reason in `error` when it was not taken.
bool ImportWorkbookAndWait(const QString &path, QString *error, int limitMs = 20000);
