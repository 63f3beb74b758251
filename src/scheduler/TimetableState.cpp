/*
 * Holds the timetable's running state in the settings, AppState and the bell clock's period, and
 * manages the weekday override. The override is shared between AppState's effectiveWeekday and
 * weekdayOverride fields and the check marks of the seven menu items. The weekday line is drawn
 * from effectiveWeekday.
 */
#include "scheduler/TimetableState.h"

#include "platform/Clock.h"
#include "state/AppState.h"
#include "state/Colours.h"
#include "state/MainWindow.h"
#include "state/Settings.h"

namespace {

const QString kRunningKey = QStringLiteral("打铃状态");
constexpr int kBellClockPeriodMs = 1000;

} // namespace

// Maps QDate's numbering to the flag table's: Monday 1 % 7 + 1 = 2, Saturday 6 gives 7, and Sunday
// 7 % 7 + 1 = 1.
int WeekdayNumber(const QDate &date)
{
    // QDate counts Monday 1 .. Sunday 7.
    return date.dayOfWeek() % 7 + 1;
}

void StartTimetable()
{
    WriteSetting(kRunningKey, QStringLiteral("1"));
    appState().timetableRunning = 1;
    // A period of 1000 ms starts the bell clock, and 0 stops it.
    mainWindow().BellClockTimer->setPeriod(kBellClockPeriodMs);
    mainWindow().TimetableStateLamp->setBackground(kLampOnColour);
}

void StopTimetable()
{
    WriteSetting(kRunningKey, QStringLiteral("0"));
    appState().timetableRunning = 0;
    mainWindow().BellClockTimer->setPeriod(0);
    mainWindow().TimetableStateLamp->setBackground(kLampOffColour);
}

std::array<WeekdayOverrideItem, 7> WeekdayOverrideItems()
{
    MainWindow &window = mainWindow();
    return {{
        {window.MondayItem, 2},
        {window.TuesdayItem, 3},
        {window.WednesdayItem, 4},
        {window.ThursdayItem, 5},
        {window.FridayItem, 6},
        {window.SaturdayItem, 7},
        {window.SundayItem, 1},
    }};
}

void ToggleWeekdayOverride(QAction *item, int weekday)
{
    AppState &state = appState();
    // The item's check state here is the one from before the click, which the connection's handler
    // restored.
    if (!item->isChecked()) {
        item->setChecked(true);
        state.weekdayOverride = 1;
        state.effectiveWeekday = weekday;
    } else {
        item->setChecked(false);
        // Ending the override goes back to today's real weekday.
        state.effectiveWeekday = WeekdayNumber(platform::Clock::now().date());
        state.weekdayOverride = 0;
    }
    // Clearing every other item keeps at most one item checked.
    for (const WeekdayOverrideItem &other : WeekdayOverrideItems()) {
        if (other.item != item)
            other.item->setChecked(false);
    }
}

void DrawWeekdayStatus()
{
    static const QString texts[] = {
        QStringLiteral("本日执行周日打铃"), QStringLiteral("本日执行周一打铃"),
        QStringLiteral("本日执行周二打铃"), QStringLiteral("本日执行周三打铃"),
        QStringLiteral("本日执行周四打铃"), QStringLiteral("本日执行周五打铃"),
        QStringLiteral("本日执行周六打铃"),
    };
    const int weekday = appState().effectiveWeekday;
    // The starting value 0 falls here, so nothing is drawn.
    if (weekday < 1 || weekday > 7)
        return;
    platform::TextCanvas &canvas = *mainWindow().WeekdayStatusCanvas;
    // The texts are indexed from weekday 1 (Sunday), so weekday 2 shows the Monday text.
    canvas.showText(2, 2, texts[weekday - 1]);
}
