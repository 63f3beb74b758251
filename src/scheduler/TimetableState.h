#pragma once

#include <QDate>

#include <array>

class QAction;

// Starting and stopping the timetable's bells, the temporary weekday
// override, and the line that says which weekday's rows ring today.

// Weekday numbers as the timetable's flag table counts them: 1 is Sunday,
// 2 Monday, ... 7 Saturday.
int WeekdayNumber(const QDate &date);

// Both remember the choice in the settings ("打铃状态") so that the program
// comes up the same way after a restart. Neither looks at the present state.
void StartTimetable();
void StopTimetable();

// Handler of the weekday menu's items: choosing an unchecked item rings the
// rows of `weekday` until the override ends; choosing the checked one ends it
// at once. At most one item is checked. The status line is left to the bell
// clock's next tick.
void ToggleWeekdayOverride(QAction *item, int weekday);

// The weekday menu's seven items, Monday first, with their weekday numbers.
struct WeekdayOverrideItem {
    QAction *item;
    int weekday;
};
std::array<WeekdayOverrideItem, 7> WeekdayOverrideItems();

// Writes today's weekday line for AppState.effectiveWeekday; a value outside
// 1..7 (none settled yet) leaves the canvas as it is.
void DrawWeekdayStatus();
