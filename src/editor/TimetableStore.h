#pragma once

#include <QList>
#include <QString>

#include <array>

// One row of table "铃声" as the editor's save and an uploaded workbook write
// it: the texts as they go into the columns "时间", "铃声", "曲目", and the
// seven weekday ticks.
struct TimetableRecord {
    QString time;
    QString bell;
    QString track;
    // By WeekdayNumber: [1] Sunday, [2] Monday ... [7] Saturday; [0] unused.
    std::array<bool, 8> ticked{};
};

// True when `text` is a time of day that the timetable can hold ("8:00",
// "08:00:00", ASCII blanks around it allowed); "25:00", "abc" and the empty
// text are not.
bool IsTimeOfDayText(const QString &text);

// Replaces table "铃声" of the data folder's database with `records`, in
// order: the drop of the old table, its creation and every insert commit
// together or not at all, so a failure leaves the old timetable as it was.
// Returns false with the reason in `error` (no password ever appears in it).
bool ReplaceTimetable(const QList<TimetableRecord> &records, QString *error);
