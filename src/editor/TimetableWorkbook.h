#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Imports the first sheet of the workbook at `path` (.xls or .xlsx) as the
// timetable. The workbook reader reads it in a process of its own while the
// event loop goes on; when every row of its answer is valid, the rows become
// table "铃声" in one transaction, outside any handler's wait. `done` then
// comes once from the event loop with the outcome: false with the reason
// (which row failed and why, or how the reading failed), the database as it
// was. Does not reload the system.
//
// Destroying the import before it is done stops it: nothing is written and
// `done` is not called. `done` must not delete the import (deleteLater does).
class TimetableWorkbookImport : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool imported, const QString &error)>;

    TimetableWorkbookImport(const QString &path, Done done, QObject *parent = nullptr);

private:
    QString m_path;
    Done m_done;
};
