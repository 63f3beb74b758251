/*
 * Parses a time of day in one pass with a shared cursor `at`: the digit reader and the colon
 * reader both advance it. Parsing fails unless they use up the whole text and QTime accepts the
 * values.
 */
#include "platform/TimeOfDay.h"

namespace platform {

std::optional<QTime> ParseTimeOfDay(QStringView text)
{
    qsizetype at = 0;
    // One or two ASCII digits; -1 when there are none.
    const auto number = [&] {
        int value = -1;
        // Stops after two digits, so "123:00" reads 12 and then finds '3' where the colon must be,
        // giving nothing.
        for (int digits = 0; digits < 2 && at < text.size(); ++digits, ++at) {
            const char16_t c = text[at].unicode();
            if (c < u'0' || c > u'9')
                break;
            value = (value < 0 ? 0 : value * 10) + (c - u'0');
        }
        return value;
    };
    const auto colon = [&] {
        if (at >= text.size() || text[at] != u':')
            return false;
        ++at;
        return true;
    };
    const int hours = number();
    if (hours < 0 || !colon())
        return std::nullopt;
    const int minutes = number();
    if (minutes < 0)
        return std::nullopt;
    int seconds = 0;
    if (at < text.size()) {
        if (!colon() || (seconds = number()) < 0)
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    // Ranges are left to QTime: "8:61" gets this far with minutes 61 and is rejected here as
    // invalid.
    const QTime time(hours, minutes, seconds);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace platform
