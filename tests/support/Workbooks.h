#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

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

// Writes a zip archive holding `parts` (name -> bytes): an .xlsx made by hand
// when its parts must differ from what the program's own writer makes.
bool WriteZipArchive(const QString &path, const QMap<QString, QByteArray> &parts);
