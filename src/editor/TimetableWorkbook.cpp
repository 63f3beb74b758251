#include "editor/TimetableWorkbook.h"

#include "editor/TimetableStore.h"
#include "platform/Pause.h"
#include "platform/WorkbookReading.h"
#include "state/BellKinds.h"

#include <QPointer>
#include <QTime>

#include <cmath>

namespace {

constexpr int kColumns = 10;
// The headers of the first three columns, then the weekdays Monday first with
// their WeekdayNumber; Sunday's column may be headed either way (the export
// writes "周七").
const QStringList kLeadingHeaders = {QStringLiteral("时间"), QStringLiteral("铃声"),
                                     QStringLiteral("曲目")};
struct WeekdayColumn {
    QStringList headers;
    int weekday;
};
const WeekdayColumn kWeekdayColumns[] = {
    {{QStringLiteral("周一")}, 2}, {{QStringLiteral("周二")}, 3}, {{QStringLiteral("周三")}, 4},
    {{QStringLiteral("周四")}, 5}, {{QStringLiteral("周五")}, 6}, {{QStringLiteral("周六")}, 7},
    {{QStringLiteral("周日"), QStringLiteral("周七")}, 1},
};

// The word that both a hand-made workbook and the export use for a ticked day.
const QString kTicked = QStringLiteral("是");

QString Cell(const QStringList &row, int column)
{
    return row.value(column).trimmed();
}

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool HeaderMatches(const QStringList &header)
{
    for (int column = 0; column < kLeadingHeaders.size(); ++column) {
        if (Cell(header, column) != kLeadingHeaders[column])
            return false;
    }
    for (int i = 0; i < 7; ++i) {
        if (!kWeekdayColumns[i].headers.contains(Cell(header, 3 + i)))
            return false;
    }
    return true;
}

// The time of day that a time cell stands for, or "" when it holds none: a
// time of day as text ("8:00", "08:00:00"), a date and a time one blank apart
// (the date dropped, as the timetable load does), or a spreadsheet time
// value, the fraction of a day that a cell formatted as a time stores.
QString TimeOfDay(const QString &text)
{
    if (IsTimeOfDayText(text))
        return text;
    const QStringList parts = text.split(u' ');
    if (parts.size() == 2 && IsTimeOfDayText(parts[1]))
        return parts[1];
    bool isNumber = false;
    const double fraction = text.toDouble(&isNumber);
    if (isNumber && fraction >= 0 && fraction < 1) {
        const int seconds = qMin(int(std::lround(fraction * 86400)), 86399);
        return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

// The timetable rows that the cells of a workbook's first sheet stand for;
// false with the reason, naming the sheet's row, when the header row or any
// row is not valid.
bool TimetableFromSheet(const QList<QStringList> &rows, const QString &path, QList<TimetableRecord> *records,
                        QString *error)
{
    if (rows.isEmpty() || !HeaderMatches(rows[0]))
        return Fail(error, QStringLiteral("%1: row 1 is not the header row \"时间\", \"铃声\", \"曲目\", "
                                          "\"周一\" .. \"周六\", \"周日\" (or \"周七\")")
                               .arg(path));

    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const qsizetype sheetRow = r + 1;
        bool blank = true;
        for (int column = 0; column < kColumns && blank; ++column)
            blank = Cell(row, column).isEmpty();
        if (blank)
            continue;

        const auto rowFails = [&](const QString &reason) {
            return Fail(error, QStringLiteral("%1: row %2: %3").arg(path).arg(sheetRow).arg(reason));
        };
        TimetableRecord record;
        record.time = TimeOfDay(Cell(row, 0));
        if (Cell(row, 0).isEmpty())
            return rowFails(QStringLiteral("the time is empty"));
        if (record.time.isEmpty())
            return rowFails(QStringLiteral("the time \"%1\" is not a time of day").arg(Cell(row, 0)));
        record.bell = Cell(row, 1);
        if (record.bell.isEmpty())
            return rowFails(QStringLiteral("the bell is empty"));
        // A bell names a sound in the bell folder; a path would reach out of it.
        if (record.bell.contains(u'/') || record.bell.contains(u'\\'))
            return rowFails(QStringLiteral("the bell \"%1\" names a path").arg(record.bell));
        record.track = Cell(row, 2);
        if (record.track.isEmpty())
            record.track = kDefaultTrack;
        for (int i = 0; i < 7; ++i)
            record.ticked[kWeekdayColumns[i].weekday] = Cell(row, 3 + i) == kTicked;
        records->append(record);
    }

    return true;
}

} // namespace

TimetableWorkbookImport::TimetableWorkbookImport(const QString &path, Done done, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_done(std::move(done))
{
    // A child of the import: it goes, and its reader stops, with the import.
    new platform::WorkbookReading(
        path, kColumns,
        [this](const platform::SheetReading &reading) {
            QList<TimetableRecord> records;
            QString error = reading.error;
            if (!reading.read || !TimetableFromSheet(reading.rows, m_path, &records, &error)) {
                m_done(false, error);
                return;
            }
            // The database is not written inside a wait: a load may be
            // reading it there.
            platform::RunOutsideWaits([self = QPointer(this), records] {
                if (!self)
                    return;
                QString why;
                if (!ReplaceTimetable(records, &why))
                    self->m_done(false, QStringLiteral("%1: %2").arg(self->m_path, why));
                else
                    self->m_done(true, QString());
            });
        },
        this);
}
