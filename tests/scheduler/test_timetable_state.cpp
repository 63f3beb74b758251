/*
 * Checks the timetable start and stop items, the weekday override items, and the weekday status
 * text drawn from AppState. Start and stop store 打铃状态 and set timetableRunning, the bell clock
 * period and the state lamp. A weekday item sets an override that replaces effectiveWeekday until
 * that same item is chosen again. WeekdayNumber counts Sunday as 1 through Saturday as 7, the
 * numbering every test here uses.
 */
#include "scheduler/TimetableState.h"
#include "state/Settings.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/WindowsColours.h"

#include <QAction>

namespace {

using TimetableStateTest = SystemFixture;

TEST_F(TimetableStateTest, StartAndStopAreRememberedAndDriveTheClockAndLamp)
{
    // Starts from a stored 0 and an unrelated port key, which is checked at the end to be
    // untouched.
    writeSettings({QStringLiteral("port=1"), QStringLiteral("打铃状态=0")});
    const struct {
        const char *name;
        QAction *item;
        QString stored;
        int running;
        int period;
        quint32 lamp;
    } steps[] = {
        {"start", m_window->StartTimetableItem, QStringLiteral("1"), 1, 1000, kGreen},
        {"start again", m_window->StartTimetableItem, QStringLiteral("1"), 1, 1000, kGreen},
        {"stop", m_window->StopTimetableItem, QStringLiteral("0"), 0, 0, kBlack},
        {"stop again", m_window->StopTimetableItem, QStringLiteral("0"), 0, 0, kBlack},
        {"start after stop", m_window->StartTimetableItem, QStringLiteral("1"), 1, 1000, kGreen},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.item->trigger();
        EXPECT_EQ(ReadSetting(QStringLiteral("打铃状态")), step.stored);
        EXPECT_EQ(appState().timetableRunning, step.running);
        EXPECT_EQ(m_window->BellClockTimer->period(), step.period);
        EXPECT_EQ(m_window->TimetableStateLamp->background(), step.lamp);
    }
    // The other settings stay as they were.
    EXPECT_EQ(ReadSetting(QStringLiteral("port")), QStringLiteral("1"));
}

TEST_F(TimetableStateTest, WeekdayItemsFollowTheOverrideStates)
{
    // A Wednesday: weekday number 4.
    TestClock clock(QDateTime(QDate(2025, 6, 18), QTime(10, 0, 0)));
    // effectiveWeekday starts as the clock date's weekday, which ending an override brings back.
    appState().effectiveWeekday = 4;
    // A text written beforehand, checked on every step to stay, since the items do not redraw it.
    m_window->WeekdayStatusCanvas->drawText(2, 2, QStringLiteral("本日执行周三打铃"));

    MainWindow &w = *m_window;
    const struct {
        const char *name;
        QAction *chosen;
        QAction *checked; // nullptr: none
        int override;
        int weekday;
    } steps[] = {
        {"Monday from off", w.MondayItem, w.MondayItem, 1, 2},
        {"Wednesday over Monday", w.WednesdayItem, w.WednesdayItem, 1, 4},
        {"Sunday over Wednesday", w.SundayItem, w.SundayItem, 1, 1},
        {"Sunday again ends it", w.SundayItem, nullptr, 0, 4},
        {"Saturday from off", w.SaturdayItem, w.SaturdayItem, 1, 7},
        {"Saturday again ends it", w.SaturdayItem, nullptr, 0, 4},
        {"Friday", w.FridayItem, w.FridayItem, 1, 6},
        {"Tuesday", w.TuesdayItem, w.TuesdayItem, 1, 3},
        {"Thursday", w.ThursdayItem, w.ThursdayItem, 1, 5},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.chosen->trigger();
        EXPECT_EQ(appState().weekdayOverride, step.override);
        EXPECT_EQ(appState().effectiveWeekday, step.weekday);
        // Only the chosen item is checked, and none once the override has ended.
        for (const WeekdayOverrideItem &entry : WeekdayOverrideItems())
            EXPECT_EQ(entry.item->isChecked(), entry.item == step.checked)
                << entry.item->text().toStdString();
        // The line is the bell clock's to redraw.
        EXPECT_EQ(m_window->WeekdayStatusCanvas->text(), QStringLiteral("本日执行周三打铃"));
    }

    // Ending the override takes the weekday from the date of that moment.
    clock.set(QDateTime(QDate(2025, 6, 22), QTime(0, 0, 5))); // a Sunday
    // Thursday is the checked item after the last step, so this ends the override. The weekday
    // becomes 1 from the new Sunday date, not the 4 from before.
    w.ThursdayItem->trigger();
    EXPECT_EQ(appState().weekdayOverride, 0);
    EXPECT_EQ(appState().effectiveWeekday, 1);
}

// Weekdays 1 to 7 draw 周日 through 周六. A value outside 1..7 draws nothing, so the previous text
// stays; an empty canvas shows only before anything has been drawn.
TEST_F(TimetableStateTest, WeekdayStatusShowsTheEffectiveWeekday)
{
    platform::TextCanvas &canvas = *m_window->WeekdayStatusCanvas;
    const struct {
        int weekday;
        QString text;
    } cases[] = {
        {0, QString()}, // nothing settled yet: the canvas stays empty
        {1, QStringLiteral("本日执行周日打铃")}, {2, QStringLiteral("本日执行周一打铃")},
        {3, QStringLiteral("本日执行周二打铃")}, {4, QStringLiteral("本日执行周三打铃")},
        {5, QStringLiteral("本日执行周四打铃")}, {6, QStringLiteral("本日执行周五打铃")},
        {7, QStringLiteral("本日执行周六打铃")},
        {8, QStringLiteral("本日执行周六打铃")}, // out of range: the last text stays
        {0, QStringLiteral("本日执行周六打铃")},
        {-1, QStringLiteral("本日执行周六打铃")},
        {2, QStringLiteral("本日执行周一打铃")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.weekday);
        appState().effectiveWeekday = c.weekday;
        DrawWeekdayStatus();
        EXPECT_EQ(canvas.text(), c.text);
    }
}

// addDays walks from that Sunday to the next Saturday, expecting 1 through 7.
TEST(WeekdayNumber, SundayIsOne)
{
    // 2025-06-15 is a Sunday.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(WeekdayNumber(QDate(2025, 6, 15).addDays(day)), day + 1);
}

} // namespace
