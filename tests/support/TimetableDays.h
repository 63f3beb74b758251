#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A Monday, 2024-03-04, for tests whose timetable rows ring on a weekday:
// the test clock set to a moment of it makes the day's rows those ticked
// for Monday.
inline const QDate kMonday(2024, 3, 4);

// A moment of that Monday.
inline QDateTime Monday(int h, int m, int s)
{
    return QDateTime(kMonday, QTime(h, m, s));
}
