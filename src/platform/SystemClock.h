#pragma once

#include <QDate>
#include <QTime>
#include <QtGlobal>

namespace platform {

// Milliseconds since the machine started: a count that only runs forward,
// whatever is done to the clock meanwhile, for timing a request.
qint64 MillisecondsSinceStart();

// Asks for the PC's clock to be set so that it shows `date` and `time` in the
// machine's own time zone, and returns at once. The clock is set by systemd's
// timedated (SetTime of org.freedesktop.timedate1 on the system bus), and
// polkit decides whether this account may: the program holds no right of its
// own. Nobody is asked for a password, and the answer is not waited for, so
// neither timedated nor polkit can hold the program. Where the setting is
// refused (automatic time synchronisation on, not allowed, no timedated or
// no system bus) the clock stays as it was and, once the answer has come,
// one line on standard error gives the reason; the operator sees nothing.
void SetLocalDateTime(const QDate &date, const QTime &time);

// Replaces the machine's clock for the two calls above (tests only: no test
// may set the real clock, and a request's duration is told, not waited for).
class SystemClockHost
{
public:
    virtual ~SystemClockHost() = default;
    virtual qint64 millisecondsSinceStart() = 0;
    virtual void setLocalDateTime(const QDate &date, const QTime &time) = 0;
    static void setInstance(SystemClockHost *host);
};

} // namespace platform
