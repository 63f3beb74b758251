#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace platform {

// A day of the Chinese lunisolar calendar.
struct LunarDate {
    int cycleYear = 0; // 1..60 in the sixty-year cycle, 1 being 甲子
    int month = 0;     // 1..12
    bool leapMonth = false;
    int day = 0; // 1..30
    friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

// The lunar date of a civil day, from ICU's Chinese calendar; nothing for an
// invalid date or where ICU cannot give it.
std::optional<LunarDate> LunarDateOf(const QDate &date);

// "正月", "二月" .. "十月", "冬月", "腊月"; a leap month has "闰" before it.
QString LunarMonthName(int month, bool leapMonth);
// "初一" .. "初十", "十一" .. "十九", "二十", "廿一" .. "廿九", "三十".
QString LunarDayName(int day);
// The year's stem and branch with "年": "丙午年".
QString LunarYearName(int cycleYear);
// Month and day together: "正月初一", "闰六月十五".
QString LunarMonthDayText(const LunarDate &date);

} // namespace platform
