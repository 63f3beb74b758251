#pragma once

#include "platform/Timer.h"
#include "support/TestClock.h"

#include <QDateTime>

#include <optional>

// An aligned timer's alarm that the test rings by hand, on the test clock.
class HandAlarm : public platform::WallClockAlarm
{
public:
    explicit HandAlarm(TestClock &clock)
        : m_clock(clock)
    {
    }
    qint64 now() const override { return m_clock.current().toMSecsSinceEpoch(); }
    void set(qint64 msecsSinceEpoch) override { setFor = msecsSinceEpoch; }
    void cancel() override { setFor.reset(); }

    // The moment it is set for, as a date-time; invalid when it is not set.
    QDateTime setMoment() const
    {
        return setFor ? QDateTime::fromMSecsSinceEpoch(*setFor) : QDateTime();
    }
    void ringAt(const QDateTime &moment)
    {
        m_clock.set(moment);
        emit rang();
    }
    // The clock set to `moment`, as the kernel reports a setting.
    void clockSetTo(const QDateTime &moment)
    {
        m_clock.set(moment);
        emit clockSet();
    }

    std::optional<qint64> setFor;

private:
    TestClock &m_clock;
};
