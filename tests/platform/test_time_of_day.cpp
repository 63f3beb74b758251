#include "platform/TimeOfDay.h"

#include <gtest/gtest.h>

#include <optional>

// The one reader of a time of day: the timetable's "时间" texts, the
// database's stored moments, the editor's save and the workbook import all
// read their times through it.
TEST(TimeOfDay, ReadsHoursMinutesAndSecondsAndRefusesTheRest)
{
    const struct {
        const char16_t *text;
        std::optional<QTime> time;
    } cases[] = {
        {u"8:00", QTime(8, 0)},
        {u"08:05:07", QTime(8, 5, 7)},
        {u"8:5", QTime(8, 5)},
        {u"8:5:7", QTime(8, 5, 7)},
        {u"0:00:00", QTime(0, 0)},
        {u"23:59:59", QTime(23, 59, 59)},
        {u"", std::nullopt},
        {u"8", std::nullopt},
        {u"8:", std::nullopt},
        {u":00", std::nullopt},
        {u"8:00:", std::nullopt},
        {u"24:00", std::nullopt},
        {u"25:00", std::nullopt},
        {u"8:60", std::nullopt},
        {u"8:00:60", std::nullopt},
        {u"123:00", std::nullopt},
        {u"8:000", std::nullopt},
        {u"8:00:00:00", std::nullopt},
        {u"8.00", std::nullopt},
        {u"abc", std::nullopt},
        {u"2024-03-04 8:00:00", std::nullopt},
        // Blanks are each reader's own to take off.
        {u" 8:00", std::nullopt},
        {u"8:00\t", std::nullopt},
        // Digits other than ASCII ones (full-width, Arabic-Indic) are no time.
        {u"\uFF18:00", std::nullopt},
        {u"8:\u0660\u0660", std::nullopt},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(platform::ParseTimeOfDay(text), c.time);
    }
}
