#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The bell clock: the handler of BellClockTimer, which rings the timetable,
// switches the amplifier on ahead of each bell and off after it.
void OnBellClockTick();

// Rings timetable row `row` (1-based) as the tick that found it due.
void RingTimetableRow(int row);

// The time of day a timetable time text names: "8:00:00", "08:00" and the
// empty text (midnight). A text that is no time of day gives nothing, and
// such a row never rings.
std::optional<QTime> TimeOfDayFromText(const QString &text);

// Two moments are the same second when their date-time texts are equal.
bool SameSecond(const QDateTime &a, const QDateTime &b);

// Whether `now` and the moment of `time` on now's date, plus `delaySeconds`,
// are the same second.
bool IsMomentOfTheDay(const QDateTime &now, const QTime &time, qint64 delaySeconds = 0);
