/*
 * Copies a QDateTime's fields into a std::tm and hands it to strftime, whose conversions then
 * format the moment.
 */
#include "platform/DateFormat.h"

#include <ctime>

namespace platform {

QString FormatDateTime(const QDateTime &moment, const char *format)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_hour = time.hour();
    tm.tm_min = time.minute();
    tm.tm_sec = time.second();
    // Qt counts Monday 1 to Sunday 7, and strftime counts Sunday 0 to Saturday 6: 7 % 7 turns
    // Sunday into 0.
    tm.tm_wday = date.dayOfWeek() % 7;
    tm.tm_yday = date.dayOfYear() - 1;
    tm.tm_isdst = -1;
    char buffer[256];
    const size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length));
}

} // namespace platform
