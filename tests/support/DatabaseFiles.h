#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Timetable database files for tests: a sys.mdb holding given rows, keyed
// with the installation's password, written through the same database layer
// as the program's own.

// One row of table "铃声". `weekdays` holds 周一..周日, in this order.
struct BellRow {
    QString time;
    QString bell;
    QString track = QStringLiteral("默认");
    QStringList weekdays = {QStringLiteral("是"), QStringLiteral("是"), QStringLiteral("是"),
                            QStringLiteral("是"), QStringLiteral("是"), QStringLiteral("否"),
                            QStringLiteral("否")};
    friend bool operator==(const BellRow &, const BellRow &) = default;
};

// One row of table "电台".
struct StationRow {
    QString name;
    QString url;
};

// The installation's database password; when none is set, a fixed test
// password is stored in the installation settings first (the installation
// file of the test process's own).
QString TestDatabasePassword();

// Writes a new `dataDir`/sys.mdb with tables "铃声" (the program's create
// statement) and "电台" holding these rows, keyed with TestDatabasePassword().
// An existing file is replaced. Returns false when it could not be written.
bool WriteTimetableDatabase(const QString &dataDir, const QList<BellRow> &rows,
                            const QList<StationRow> &stations = {});

// Writes a new database file at `path`, keyed with `password`, by running
// `statements` in order: for tables of other shapes or rows stored as raw
// text. An existing file is replaced.
bool WriteRawDatabase(const QString &path, const QString &password, const QStringList &statements);

// The rows of table "铃声" of `dataDir`/sys.mdb in stored order (no
// ordering by time), read with TestDatabasePassword(); empty when the file
// does not open or has no such table.
QList<BellRow> ReadBellRows(const QString &dataDir);

// Leaves the database at `path` as a save cut off by a crash leaves it: the
// file half written (its rows of table "铃声", not empty, changed in the
// file) and the hot journal beside it that plays it back to its rows before.
// Returns false when that state could not be made.
bool LeaveCutOffSave(const QString &path, const QString &password);
