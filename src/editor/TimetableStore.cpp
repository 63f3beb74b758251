/*
 * Checks the time texts of the timetable and rewrites table "铃声" from a list of records.
 * IsTimeOfDayText strips ASCII blanks and leaves the verdict to ParseTimeOfDay. ReplaceTimetable
 * opens the data folder's database for writing, drops and recreates the table inside one
 * transaction, buffers every record in a RecordSet, inserts them with one update and then commits.
 * Any failure rolls the transaction back. Weekday ticks are written as "是" or "否" in
 * Monday-to-Sunday column order, each read from TimetableRecord::ticked by its WeekdayNumber.
 */
#include "editor/TimetableStore.h"

#include "platform/Database.h"
#include "platform/TimeOfDay.h"
#include "state/TimetableDatabase.h"

namespace {

// Columns in the order the save sets them: Monday first, Sunday last, each
// with its WeekdayNumber.
struct WeekdayColumn {
    const char16_t *name;
    int weekday;
};
// The weekday number indexes TimetableRecord::ticked, so the column "周日" takes ticked[1] and "周一"
// takes ticked[2].
constexpr WeekdayColumn kWeekdayColumns[] = {
    {u"周一", 2}, {u"周二", 3}, {u"周三", 4}, {u"周四", 5},
    {u"周五", 6}, {u"周六", 7}, {u"周日", 1},
};

QString YesNo(bool ticked)
{
    return ticked ? QStringLiteral("是") : QStringLiteral("否");
}

} // namespace

bool IsTimeOfDayText(const QString &text)
{
    // ASCII blanks alone (space, tab, line feed, vertical tab, form feed,
    // carriage return) may stand around a time that the editor saves.
    const auto isBlank = [](QChar c) {
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    };
    // A view, so trimming moves its ends and copies no text.
    QStringView time(text);
    while (!time.isEmpty() && isBlank(time.front()))
        time = time.sliced(1);
    while (!time.isEmpty() && isBlank(time.back()))
        time.chop(1);
    return platform::ParseTimeOfDay(time).has_value();
}

bool ReplaceTimetable(const QList<TimetableRecord> &records, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };

    platform::DbConnection connection;
    if (!connection.open(TimetableDatabasePath(), DatabasePassword(),
                         platform::DbConnection::Mode::ReadWrite))
        return fail(QStringLiteral("%1: %2").arg(TimetableDatabasePath(), connection.lastError()));

    if (!connection.beginTransaction())
        return fail(connection.lastError());
    // Rolls back before reporting, so the DROP and CREATE are undone along with any inserts; the
    // reason passed on is the first error, not the rollback's result.
    auto abandon = [&](const QString &why) {
        connection.rollback();
        return fail(why);
    };

    if (!connection.execute(QStringLiteral("DROP TABLE IF EXISTS 铃声"))
        || !connection.execute(BellTableCreateStatement()))
        return abandon(connection.lastError());

    platform::RecordSet recordset;
    recordset.attach(connection);
    // On the newly created table this yields no rows, but it gives the column names and declared
    // types that setFieldText matches and converts against.
    if (!recordset.open(QStringLiteral("select * from 铃声")))
        return abandon(recordset.lastError());

    for (qsizetype i = 0; i < records.size(); ++i) {
        const TimetableRecord &record = records[i];
        recordset.addNew();
        // The && chain stops at the first field that fails, so recordset.lastError() still names
        // that field.
        bool ok = recordset.setFieldText(QStringLiteral("时间"), record.time)
                  && recordset.setFieldText(QStringLiteral("铃声"), record.bell)
                  && recordset.setFieldText(QStringLiteral("曲目"), record.track);
        for (const WeekdayColumn &column : kWeekdayColumns)
            ok = ok && recordset.setFieldText(QString::fromUtf16(column.name), YesNo(record.ticked[column.weekday]));
        if (!ok)
            return abandon(QStringLiteral("row %1: %2").arg(i + 1).arg(recordset.lastError()));
    }
    // addNew and setFieldText only buffer rows; this call writes every buffered row at once.
    if (!recordset.update())
        return abandon(recordset.lastError());
    recordset.close();

    if (!connection.commit())
        return abandon(connection.lastError());
    return true;
}
