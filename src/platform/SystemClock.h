#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

namespace platform {

// Milliseconds since the machine started: a count that only runs forward,
// whatever is done to the clock meanwhile, for timing a request.
qint64 MillisecondsSinceStart();

// Sets the PC's clock so that it shows `date` and `time` in the machine's own
// time zone. Setting the clock needs the right to (CAP_SYS_TIME); without it
// the clock stays as it was and the refusal is written to standard error.
// True when the clock was set.
bool SetLocalDateTime(const QDate &date, const QTime &time);

// Replaces the machine's clock for the two calls above (tests only: no test
// may set the real clock, and a request's duration is told, not waited for).
class SystemClockHost
{
public:
    virtual ~SystemClockHost() = default;
    virtual qint64 millisecondsSinceStart() = 0;
    virtual bool setLocalDateTime(const QDate &date, const QTime &time) = 0;
    static void setInstance(SystemClockHost *host);
};

} // namespace platform
