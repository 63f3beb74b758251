#include "platform/Clock.h"

namespace platform {
namespace {
Clock *installed = nullptr;
}

QDateTime Clock::now()
{
    static Clock systemClock;
    QDateTime moment = (installed ? installed : &systemClock)->currentDateTimeImpl();
    QTime time = moment.time();
    moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

void Clock::setInstance(Clock *clock)
{
    installed = clock;
}

QDateTime Clock::currentDateTimeImpl() const
{
    return QDateTime::currentDateTime();
}

} // namespace platform
