#include "platform/LunarCalendar.h"

#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

// One calendar for the program's life: making one loads ICU's data, and the
// month view asks for forty-two days at every paint. Only the user-interface
// thread asks.
icu::Calendar *ChineseCalendar()
{
    static const std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The civil day is fixed in UTC below; the calendar's own astronomy
        // works in China's time whatever the zone given here.
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
            *icu::TimeZone::getGMT(), icu::Locale("zh@calendar=chinese"), status));
        if (U_FAILURE(status) || !made || std::strcmp(made->getType(), "chinese") != 0)
            made.reset();
        return made;
    }();
    return calendar.get();
}

} // namespace

std::optional<LunarDate> LunarDateOf(const QDate &date)
{
    icu::Calendar *calendar = ChineseCalendar();
    if (!calendar || !date.isValid())
        return std::nullopt;
    // Noon of the civil day in UTC, the calendar's zone: the day that ICU
    // reads back is the day asked for.
    const qint64 noon = date.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch() + 12 * 3600 * 1000;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(UDate(noon), status);
    LunarDate lunar;
    lunar.cycleYear = calendar->get(UCAL_YEAR, status);
    lunar.month = calendar->get(UCAL_MONTH, status) + 1;
    lunar.leapMonth = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.day = calendar->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return lunar;
}

QString LunarMonthName(int month, bool leapMonth)
{
    static const char16_t *const names[] = {u"正月", u"二月", u"三月", u"四月",
                                            u"五月", u"六月", u"七月", u"八月",
                                            u"九月", u"十月", u"冬月", u"腊月"};
    if (month < 1 || month > 12)
        return {};
    const QString name = QString::fromUtf16(names[month - 1]);
    return leapMonth ? QStringLiteral("闰") + name : name;
}

QString LunarDayName(int day)
{
    static const char16_t digits[] = u"一二三四五六七八九十";
    if (day < 1 || day > 30)
        return {};
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const char16_t tens[] = u"初十廿";
    return QString(QChar(tens[day / 10])) + QChar(digits[day % 10 - 1]);
}

QString LunarYearName(int cycleYear)
{
    static const char16_t stems[] = u"甲乙丙丁戊己庚辛壬癸";
    static const char16_t branches[] = u"子丑寅卯辰巳午未申酉戌亥";
    if (cycleYear < 1 || cycleYear > 60)
        return {};
    const int index = cycleYear - 1;
    return QString(QChar(stems[index % 10])) + QChar(branches[index % 12]) + QStringLiteral("年");
}

QString LunarMonthDayText(const LunarDate &date)
{
    return LunarMonthName(date.month, date.leapMonth) + LunarDayName(date.day);
}

} // namespace platform
