#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The half-second clock of MainWindow: the time of day on ClockCanvas and
// the jobs of fixed moments of every day (the morning weather refresh, the
// scheduled shutdown, the clock correction and the end of the temporary
// weekday override). It runs from the end of the first load whether the
// timetable runs or not.
void OnDailyJobsTick();

// The moment that a time-of-day text names on today's date ("6:23" is
// 06:23:00, the empty text midnight); nothing for a text that is no time of
// day, and such a job never runs.
std::optional<QDateTime> MomentToday(const QDate &today, const QString &timeOfDay);
