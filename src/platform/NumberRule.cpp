#include "platform/NumberRule.h"

#include <cstdint>
#include <limits>

namespace platform {

namespace {

// Skips the blanks and the sign that may stand before a number; `i` ends on
// its first digit. True for a minus sign.
bool SkipToDigits(const QString &text, qsizetype &i)
{
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    return negative;
}

} // namespace

int ToNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = SkipToDigits(text, i);
    // Only the whole part counts: the fraction is cut off toward zero.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > limit)
            value = limit;
        ++i;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value >= limit ? limit - 1 : value);
}

double ToReal(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = SkipToDigits(text, i);
    const qsizetype digitsStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    // A fraction counts only after at least one digit, as for ToNumber.
    if (i > digitsStart && i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
    }
    if (i == digitsStart)
        return 0.0;
    QString number = text.mid(digitsStart, i - digitsStart);
    if (number.endsWith(u'.'))
        number.chop(1);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return 0.0;
    return negative ? -value : value;
}

QString RealText(double value)
{
    QString text = QString::number(value, 'f', 10);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace platform
