#include "platform/SystemClock.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {
namespace {
SystemClockHost *installed = nullptr;
}

void SystemClockHost::setInstance(SystemClockHost *host)
{
    installed = host;
}

qint64 MillisecondsSinceStart()
{
    if (installed)
        return installed->millisecondsSinceStart();
    timespec now{};
    // CLOCK_BOOTTIME goes on counting while the machine sleeps, as the
    // Windows tick count does.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SetLocalDateTime(const QDate &date, const QTime &time)
{
    if (installed)
        return installed->setLocalDateTime(date, time);
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) {
        std::fprintf(stderr, "vemra: the clock was not set: %s %s is no local time\n",
                     qPrintable(date.toString(Qt::ISODate)), qPrintable(time.toString(Qt::ISODate)));
        return false;
    }
    const qint64 ms = local.toMSecsSinceEpoch();
    timespec target{};
    target.tv_sec = time_t(ms / 1000);
    target.tv_nsec = long(ms % 1000) * 1000000;
    if (clock_settime(CLOCK_REALTIME, &target) != 0) {
        const int error = errno;
        std::fprintf(stderr,
                     "vemra: the clock could not be set to %s (%s); the program needs the right "
                     "to set the clock (CAP_SYS_TIME)\n",
                     qPrintable(local.toString(Qt::ISODate)), std::strerror(error));
        return false;
    }
    return true;
}

} // namespace platform
