#pragma once

#include <QString>

// Reads the first sheet of the workbook at `path` (.xls or .xlsx) as
// timetable rows and, when every row is valid, makes them table "铃声" in
// one transaction. Returns false with the reason (which row failed and why)
// in `error`; the database then stays as it was. Does not reload the system.
bool ImportTimetableWorkbook(const QString &path, QString *error);
