#include "scheduler/NetworkTime.h"

#include "platform/Clock.h"
#include "platform/InstallSettings.h"
#include "platform/NumberRule.h"
#include "platform/SystemClock.h"
#include "platform/WebTime.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kTimePath = QStringLiteral("/special/time/");

// Name resolution, connection, sending, receiving.
constexpr platform::RequestTimeouts kTimeouts{5000, 5000, 10000, 5000};
constexpr qint64 kRequestLimitMilliseconds =
    qint64(kTimeouts.resolve) + kTimeouts.connect + kTimeouts.send + kTimeouts.receive;

// The header's time is Greenwich time; the school's clock runs on Beijing time.
constexpr qint64 kBeijingOffsetSeconds = 8 * 3600;

// The time server's address with the fixed path. The setting names scheme and
// host ("http://time.example.cn"); a host alone is taken as http.
QString TimeRequestAddress()
{
    QString server = platform::InstallSetting(QStringLiteral("time_server")).trimmed();
    if (server.isEmpty())
        return {};
    if (!server.contains(QStringLiteral("://")))
        server.prepend(QStringLiteral("http://"));
    while (server.endsWith(u'/'))
        server.chop(1);
    return (server + kTimePath).trimmed();
}

// "01-" .. "12-" for the English month abbreviations, "" for anything else.
QString MonthText(const QString &part)
{
    static const QStringList months = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec"),
    };
    const qsizetype index = months.indexOf(part);
    if (index < 0)
        return {};
    return QStringLiteral("%1-").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// Converts "2025-12-14 03:20:00" (the year, month and day as the header wrote
// them) to a date-time; an invalid one when it names no real moment.
QDateTime DateTimeFromText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{1,2}) (\\d{1,2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    // Held as a zone-free wall time: the eight hours added later must carry
    // into the date as plain arithmetic, untouched by the PC's own zone.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

bool ParseDateHeader(const QString &header, QDateTime &out)
{
    const QStringList parts = header.split(u' ');
    out = platform::Clock::now();
    if (parts.size() != 6)
        return false;
    if (parts.at(5) != QStringLiteral("GMT"))
        return false;
    const int year = platform::ToNumber(parts.at(3));
    if (year < 2009 || year > 5000)
        return false;
    const QString month = MonthText(parts.at(2));
    if (month.isEmpty())
        return false;
    const int day = platform::ToNumber(parts.at(1));
    if (day > 31 || day < 1)
        return false;
    const QDateTime parsed = DateTimeFromText(parts.at(3) + u'-' + month + parts.at(1) + u' ' + parts.at(4));
    if (!parsed.isValid())
        return false;
    out = parsed;
    return true;
}

bool FetchWebTimeAndSetClock()
{
    const QString address = TimeRequestAddress();
    if (address.isEmpty())
        return false;
    const qint64 start = platform::MillisecondsSinceStart();
    const platform::ResponseHeader date = platform::ReadResponseHeader(address, "Date", kTimeouts);
    if (date.value.isEmpty())
        return false;
    // The head's arrival is judged by the request's limits: an answer later
    // than all of them together was held up by something other than the
    // network; its age is not known, and the clock is better left as it is.
    if (date.headArrivedAt - start > kRequestLimitMilliseconds)
        return false;
    QDateTime parsed;
    if (!ParseDateHeader(date.value, parsed))
        return false;
    // The header is the server's time when it answered, and the clock is set
    // only now, after any bell that rang inside the request's wait: all the
    // time since the request began has passed, and leaving any of it out
    // sets the clock back and rings its seconds again.
    const qint64 seconds = (platform::MillisecondsSinceStart() - start) / 1000;
    const QDateTime local = parsed.addSecs(kBeijingOffsetSeconds + seconds);
    platform::SetLocalDateTime(local.date(), local.time());
    return true;
}

void SynchronizeClock()
{
    FetchWebTimeAndSetClock();
}
