#include "platform/Clock.h"

#include <limits>

namespace platform {
namespace {
Clock *installed = nullptr;
}

QDateTime Clock::now()
{
    static Clock systemClock;
    QDateTime moment = (installed ? installed : &systemClock)->currentDateTimeImpl();
    const QTime time = moment.time();
    if (time.msec() != 0)
        moment.setTime(QTime(time.hour(), time.minute(), time.second()));
    return moment;
}

void Clock::setInstance(Clock *clock)
{
    installed = clock;
}

// The clock is read many times a second, and making a moment local asks the
// system for its time zone each time: the local moment of a second is made
// once, when the clock is first read in it (a new time zone shows from the
// next second).
QDateTime Clock::currentDateTimeImpl() const
{
    thread_local qint64 madeForSecond = std::numeric_limits<qint64>::min();
    thread_local QDateTime made;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != madeForSecond) {
        madeForSecond = second;
        made = QDateTime::fromSecsSinceEpoch(second);
    }
    return made;
}

} // namespace platform
