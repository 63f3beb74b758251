#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace platform {

// An alarm on the wall clock: it rings once at a set moment of the clock,
// and reports when the clock itself is set (forward or back) while it is set.
// The system's alarm is the kernel's; a test replaces it by one that it rings
// by hand on a test clock.
class WallClockAlarm : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The wall clock now, in milliseconds since the epoch.
    virtual qint64 now() const = 0;
    // Rings at `msecsSinceEpoch`, or at once when that has passed. A new
    // setting replaces the previous one.
    virtual void set(qint64 msecsSinceEpoch) = 0;
    virtual void cancel() = 0;

signals:
    void rang();
    void clockSet();
};

// A window timer as the system uses it: a period in milliseconds, where 0
// means switched off.
//
// A timer aligned to the clock's seconds (the bell clock, the daily jobs)
// does not run on a free period, which drifts against the clock: now and then
// a 1000 ms timer skips a second or ticks twice in one. It ticks as each
// period of the wall clock begins instead (each second, or each half second
// for 500 ms; a period that does not divide a second runs free), once in
// each: an alarm set for the start of the next period is set again at every
// tick. Aligned ticks that fall together (the bell clock's and the daily
// jobs' as each second begins) wake the program once. When the clock is set
// while the timer runs, the alarm is set for the new clock's next period; a
// setting forward into a later period ticks at once for the period it lands
// in (the periods jumped over never came), and a setting back does not tick
// the period it lands in again but goes on with the periods that follow, so
// a period that the setting back brings again is ticked again at its start.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setPeriod(int milliseconds);
    int period() const { return m_period; }

    void setAlignedToSeconds(bool aligned);

    // Replaces the kernel's alarm of an aligned timer (tests only).
    void setAlarm(std::unique_ptr<WallClockAlarm> alarm);

signals:
    void tick();

private:
    bool runsAligned() const { return m_aligned && m_period > 0 && 1000 % m_period == 0; }
    WallClockAlarm &alarm();
    qint64 currentPeriod();
    void setAlarmForNextPeriod(qint64 period);
    void onAlarmRang();
    void onClockSet();

    QTimer m_timer;
    std::unique_ptr<WallClockAlarm> m_alarm;
    int m_period = 0;
    bool m_aligned = false;
    bool m_alignedRunning = false;
    // The period of the wall clock last ticked (counted from the epoch), or
    // the one that counts as such.
    qint64 m_lastPeriod = -1;
};

} // namespace platform
