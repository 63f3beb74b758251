#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Writes a new Office Open XML workbook (.xlsx) at `path` whose one sheet
// holds `rows` as text cells: rows[r][c] goes to row r + 1, column c (A = 0);
// an empty text leaves its cell empty. What the path held is replaced.
// Returns false with the reason in `error`.
bool WriteWorkbook(const QString &path, const QList<QStringList> &rows, QString *error);

// Opens the workbook at `path` in the installation's spreadsheet program
// (the setting "spreadsheet_program", a command whose words may carry
// arguments; the path is added as one more argument). The program is started
// and not waited for. Returns false when it could not be started.
bool OpenWorkbook(const QString &path);


} // namespace platform
