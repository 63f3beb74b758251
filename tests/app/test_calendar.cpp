#include "app/CalendarWindow.h"
#include "app/LunarMonthView.h"
#include "platform/LunarCalendar.h"

#include "support/TestClock.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::LunarDate;

namespace {

// The pixels that the lunar text of `day`'s cell on the shown page leaves
// in the lower part of the cell, where the lunar text stands: those that
// differ clearly from the cell's background, or, given `ink`, those close to
// that colour. -1 where the page has no such cell.
int LunarTextPixels(CalendarWindow &window, int day, const QColor &ink = QColor())
{
    auto *view = window.findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    if (!view)
        return -1;
    const QImage image = window.grab().toImage();
    QAbstractItemModel *model = view->model();
    for (int row = 1; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (index.data().toString() != QString::number(day))
                continue;
            const QRect cell = view->visualRect(index).translated(
                view->viewport()->mapTo(&window, QPoint(0, 0)));
            const QRect lower(cell.left() + 2, cell.top() + cell.height() * 55 / 100 + 2,
                              cell.width() - 4, cell.height() * 45 / 100 - 4);
            const QColor background = image.pixelColor(cell.left() + 2, cell.bottom() - 1);
            const QColor target = ink.isValid() ? ink : background;
            int count = 0;
            for (int y = lower.top(); y <= lower.bottom(); ++y) {
                for (int x = lower.left(); x <= lower.right(); ++x) {
                    const QColor seen = image.pixelColor(x, y);
                    const int distance = qMax(qMax(qAbs(seen.red() - target.red()),
                                                   qAbs(seen.green() - target.green())),
                                              qAbs(seen.blue() - target.blue()));
                    count += ink.isValid() ? distance <= 64 : distance > 64;
                }
            }
            return count;
        }
    }
    return -1;
}

} // namespace

// Known days of the Chinese calendar: new years, leap months, festivals.
TEST(LunarCalendar, KnownDays)
{
    const struct {
        QDate date;
        LunarDate lunar;
        const char *text;
    } cases[] = {
        {QDate(2026, 2, 17), {43, 1, false, 1}, "丙午年正月初一"},
        {QDate(2026, 2, 16), {42, 12, false, 29}, "乙巳年腊月廿九"},
        {QDate(2024, 2, 10), {41, 1, false, 1}, "甲辰年正月初一"},
        {QDate(2024, 9, 17), {41, 8, false, 15}, "甲辰年八月十五"},
        {QDate(2023, 3, 22), {40, 2, true, 1}, "癸卯年闰二月初一"},
        {QDate(2023, 3, 21), {40, 2, false, 30}, "癸卯年二月三十"},
        {QDate(2025, 7, 25), {42, 6, true, 1}, "乙巳年闰六月初一"},
        {QDate(2000, 2, 5), {17, 1, false, 1}, "庚辰年正月初一"},
        {QDate(1984, 2, 2), {1, 1, false, 1}, "甲子年正月初一"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LunarDate> lunar = platform::LunarDateOf(c.date);
        ASSERT_TRUE(lunar.has_value());
        EXPECT_EQ(*lunar, c.lunar);
        EXPECT_EQ(platform::LunarYearName(lunar->cycleYear) + platform::LunarMonthDayText(*lunar),
                  QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(platform::LunarDateOf(QDate()).has_value());
}

TEST(LunarCalendar, DayMonthAndYearNames)
{
    const std::pair<int, const char *> days[] = {
        {1, "初一"},  {9, "初九"},  {10, "初十"}, {11, "十一"}, {19, "十九"},
        {20, "二十"}, {21, "廿一"}, {29, "廿九"}, {30, "三十"}, {0, ""},
        {31, ""},
    };
    for (const auto &[day, name] : days)
        EXPECT_EQ(platform::LunarDayName(day), QString::fromUtf8(name)) << day;
    EXPECT_EQ(platform::LunarMonthName(1, false), QStringLiteral("正月"));
    EXPECT_EQ(platform::LunarMonthName(10, false), QStringLiteral("十月"));
    EXPECT_EQ(platform::LunarMonthName(11, false), QStringLiteral("冬月"));
    EXPECT_EQ(platform::LunarMonthName(12, false), QStringLiteral("腊月"));
    EXPECT_EQ(platform::LunarMonthName(4, true), QStringLiteral("闰四月"));
    EXPECT_EQ(platform::LunarMonthName(13, false), QString());
    EXPECT_EQ(platform::LunarYearName(1), QStringLiteral("甲子年"));
    EXPECT_EQ(platform::LunarYearName(60), QStringLiteral("癸亥年"));
    EXPECT_EQ(platform::LunarYearName(0), QString());
}

// The month view: a month name on the first day of a lunar month, the day
// on the others, and the selected day's full lunar date above.
TEST(CalendarWindow, MonthViewShowsLunarDates)
{
    TestClock clock(QDateTime(QDate(2026, 2, 17), QTime(9, 0)));
    CalendarWindow window;
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_EQ(window.CalendarView->geometry(), QRect(0, 0, 365, 262));

    LunarMonthView *view = window.CalendarView;
    EXPECT_EQ(view->selectedDate(), QDate(2026, 2, 17)) << "opens on today";
    EXPECT_EQ(view->titleText(), QStringLiteral("2026年2月"));
    EXPECT_EQ(view->lunarText(), QStringLiteral("丙午年 正月初一"));
    EXPECT_EQ(LunarMonthView::CellText(QDate(2026, 2, 17)), QStringLiteral("正月"));
    EXPECT_EQ(LunarMonthView::CellText(QDate(2026, 2, 18)), QStringLiteral("初二"));
    EXPECT_EQ(LunarMonthView::CellText(QDate(2025, 7, 25)), QStringLiteral("闰六月"));
    EXPECT_EQ(LunarMonthView::CellText(QDate()), QString());
    // The cells are painted with their lunar text under the day: 初二 on
    // 18 February.
    window.show();
    EXPECT_GT(LunarTextPixels(window, 18), 10);

    window.findChild<QToolButton *>(QStringLiteral("NextMonthButton"))->click();
    EXPECT_EQ(view->titleText(), QStringLiteral("2026年3月"));
    // The first day of a lunar month shows the month's name in its own red.
    ASSERT_EQ(LunarMonthView::CellText(QDate(2026, 3, 19)), QStringLiteral("二月"));
    EXPECT_GT(LunarTextPixels(window, 19, QColor(0xd3, 0x54, 0x00)), 10);
    EXPECT_EQ(LunarTextPixels(window, 20, QColor(0xd3, 0x54, 0x00)), 0);
    view->setSelectedDate(QDate(2024, 9, 17));
    EXPECT_EQ(view->titleText(), QStringLiteral("2024年9月"));
    EXPECT_EQ(view->lunarText(), QStringLiteral("甲辰年 八月十五"));
    window.findChild<QToolButton *>(QStringLiteral("TodayButton"))->click();
    EXPECT_EQ(view->selectedDate(), QDate(2026, 2, 17));
    EXPECT_EQ(view->titleText(), QStringLiteral("2026年2月"));
}
