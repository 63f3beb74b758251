/*
 * Helpers that build and inspect timetable database files for tests. WriteRawDatabase makes a
 * fresh file and runs the given SQL. WriteTimetableDatabase builds one with the program's bell
 * table statement and a station table, then adds rows through RecordSets. ReadBellRows reads bell
 * rows back in insertion order. LeaveCutOffSave leaves a file and journal like those an
 * interrupted save leaves. Each of them uses the database_password install setting, which
 * TestDatabasePassword fills with a default when it is empty.
 */
#include "support/DatabaseFiles.h"

#include "platform/Database.h"
#include "platform/InstallSettings.h"
#include "state/TimetableDatabase.h"

#include <QFile>

namespace {

// Monday first, so index d of BellRow::weekdays maps to kWeekdayColumns[d].
const QStringList kWeekdayColumns = {QStringLiteral("周一"), QStringLiteral("周二"),
                                     QStringLiteral("周三"), QStringLiteral("周四"),
                                     QStringLiteral("周五"), QStringLiteral("周六"),
                                     QStringLiteral("周日")};

QString DatabasePathIn(const QString &dataDir)
{
    return dataDir + u'/' + TimetableDatabaseFileName();
}

} // namespace

QString TestDatabasePassword()
{
    const QString key = QStringLiteral("database_password");
    // A password already set is kept and returned; only an empty one is replaced.
    if (platform::InstallSetting(key).isEmpty())
        platform::WriteInstallSetting(key, QStringLiteral("2468135"));
    return platform::InstallSetting(key);
}

bool WriteRawDatabase(const QString &path, const QString &password, const QStringList &statements)
{
    // Removing the file first makes Create start empty. Statements run in order and stop at the
    // first failure, leaving the earlier ones applied.
    QFile::remove(path);
    platform::DbConnection connection;
    if (!connection.open(path, password, platform::DbConnection::Mode::Create))
        return false;
    for (const QString &statement : statements) {
        if (!connection.execute(statement))
            return false;
    }
    return true;
}

bool WriteTimetableDatabase(const QString &dataDir, const QList<BellRow> &rows,
                            const QList<StationRow> &stations)
{
    const QString path = DatabasePathIn(dataDir);
    // The schema is written first; the file is then reopened ReadWrite to add the rows.
    if (!WriteRawDatabase(path, TestDatabasePassword(),
                          {BellTableCreateStatement(),
                           QStringLiteral("CREATE TABLE 电台(电台 varchar,地址 varchar)")}))
        return false;
    platform::DbConnection connection;
    if (!connection.open(path, TestDatabasePassword(), platform::DbConnection::Mode::ReadWrite))
        return false;

    platform::RecordSet stationSet;
    stationSet.attach(connection);
    if (!stationSet.open(QStringLiteral("select * from 电台")))
        return false;
    // Each addNew starts one row whose fields are set below; update after the loop stores them,
    // and it runs even when there are no stations.
    for (const StationRow &station : stations) {
        stationSet.addNew();
        stationSet.setFieldText(QStringLiteral("电台"), station.name);
        stationSet.setFieldText(QStringLiteral("地址"), station.url);
    }
    if (!stationSet.update())
        return false;

    platform::RecordSet bellSet;
    bellSet.attach(connection);
    if (!bellSet.open(QStringLiteral("select * from 铃声")))
        return false;
    for (const BellRow &row : rows) {
        bellSet.addNew();
        bellSet.setFieldText(QStringLiteral("时间"), row.time);
        bellSet.setFieldText(QStringLiteral("铃声"), row.bell);
        bellSet.setFieldText(QStringLiteral("曲目"), row.track);
        for (int d = 0; d < 7; ++d)
            bellSet.setFieldText(kWeekdayColumns[d], row.weekdays.value(d));
    }
    return bellSet.update();
}

QList<BellRow> ReadBellRows(const QString &dataDir)
{
    QList<BellRow> rows;
    platform::DbConnection connection;
    // A file that does not open gives an empty list, the same as an empty table.
    if (!connection.open(DatabasePathIn(dataDir), TestDatabasePassword()))
        return rows;
    platform::RecordSet set;
    set.attach(connection);
    // Ordering by rowid returns rows in the order they were inserted.
    if (!set.open(QStringLiteral("select * from 铃声 order by rowid")))
        return rows;
    for (set.moveFirst(); !set.isEof(); set.moveNext()) {
        BellRow row;
        row.time = set.fieldText(QStringLiteral("时间"));
        row.bell = set.fieldText(QStringLiteral("铃声"));
        row.track = set.fieldText(QStringLiteral("曲目"));
        // Cleared so each row holds exactly the seven columns read below.
        row.weekdays.clear();
        for (const QString &column : kWeekdayColumns)
            row.weekdays.append(set.fieldText(column));
        rows.append(row);
    }
    return rows;
}

bool LeaveCutOffSave(const QString &path, const QString &password)
{
    // The journal name SQLite uses beside the file.
    const QString journal = path + QStringLiteral("-journal");
    const QString file = path + QStringLiteral(".cut-off");
    const QString fileJournal = path + QStringLiteral(".cut-off.journal"); // not the name SQLite looks for
    // Removes copies left by an earlier call.
    QFile::remove(file);
    QFile::remove(fileJournal);
    {
        // The save changes every row of "铃声", then fills another table
        // past a cache of one page, so that the changed rows, used least
        // lately, spill into the file. The copies taken then are the file
        // and journal that a crash at this moment leaves behind.
        platform::DbConnection connection;
        // A cache of one page forces changed pages out to the file before the commit.
        if (!connection.open(path, password, platform::DbConnection::Mode::ReadWrite)
            || !connection.execute(QStringLiteral("PRAGMA cache_size=1")) || !connection.beginTransaction())
            return false;
        // The journal must exist mid-transaction before the file and journal are copied.
        const bool copied =
            connection.execute(QStringLiteral("UPDATE 铃声 SET 铃声 = '写了一半'; CREATE TABLE 填充(x)"))
            && connection.execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                "INSERT INTO 填充(x) SELECT hex(randomblob(100)) FROM n"))
            && QFile::exists(journal) && QFile::copy(path, file)
            && QFile::copy(journal, fileJournal);
        // The rollback restores the original file. Either a failed rollback or a failed copy
        // returns false.
        if (!connection.rollback() || !copied)
            return false;
    }

    // Without its journal the file shows the half-written rows.
    bool halfWritten = false;
    {
        platform::DbConnection connection;
        platform::RecordSet rows;
        rows.attach(connection);
        // The copied journal is under another name, so this open sees the file alone and reads its
        // first bell row.
        halfWritten = connection.open(file, password) && rows.open(QStringLiteral("select * from 铃声"))
                      && rows.fieldText(QStringLiteral("铃声")) == QStringLiteral("写了一半");
    }
    // Puts the copy in place of the original, checks that the rollback left no journal, then
    // renames the copied journal to the name SQLite looks for, so the next open finds the same
    // file and journal a crash would leave.
    return halfWritten && QFile::remove(path) && QFile::rename(file, path) && !QFile::exists(journal)
           && QFile::rename(fileJournal, journal);
}
