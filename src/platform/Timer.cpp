#include "platform/Timer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr qint64 kNsPerMs = 1000000;
constexpr qint64 kNsPerSecond = 1000000000;

qint64 Nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

// The wall clock, as QDateTime reads it too.
qint64 WallClockNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// The kernel's alarm: a timer descriptor on the real-time clock, set for an
// absolute moment, which the kernel also wakes when the clock is set. Where
// no timer descriptor can be had, a precise Qt timer waits instead, and a
// clock setting is only noticed at its next ring.
class KernelAlarm : public WallClockAlarm
{
public:
    explicit KernelAlarm(QObject *parent)
        : WallClockAlarm(parent)
        , m_fd(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (m_fd >= 0) {
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &KernelAlarm::onReadable);
        }
        m_fallback.setTimerType(Qt::PreciseTimer);
        m_fallback.setSingleShot(true);
        connect(&m_fallback, &QTimer::timeout, this, &WallClockAlarm::rang);
    }

    ~KernelAlarm() override
    {
        if (m_fd >= 0) {
            delete m_notifier;
            ::close(m_fd);
        }
    }

    qint64 now() const override { return WallClockNs() / kNsPerMs; }

    void set(qint64 msecsSinceEpoch) override
    {
        m_fallback.stop();
        const qint64 at = qMax<qint64>(1, msecsSinceEpoch) * kNsPerMs;
        if (m_fd >= 0) {
            itimerspec spec{};
            spec.it_value.tv_sec = time_t(at / kNsPerSecond);
            spec.it_value.tv_nsec = long(at % kNsPerSecond);
            if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                                  nullptr)
                == 0)
                return;
        }
        const qint64 wait = qMax<qint64>(0, at - WallClockNs());
        m_fallback.start(int(qMin<qint64>((wait + kNsPerMs - 1) / kNsPerMs, 24 * 3600 * 1000)));
    }

    void cancel() override
    {
        m_fallback.stop();
        if (m_fd >= 0) {
            const itimerspec off{};
            ::timerfd_settime(m_fd, 0, &off, nullptr);
        }
    }

private:
    void onReadable()
    {
        quint64 expirations = 0;
        const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
        if (got == ssize_t(sizeof expirations))
            emit rang();
        else if (got < 0 && errno == ECANCELED)
            emit clockSet();
    }

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_fallback;
};

// Whole periods of `periodMs` since the epoch, rounded down also before it.
qint64 PeriodOf(qint64 msecsSinceEpoch, int periodMs)
{
    return msecsSinceEpoch >= 0 ? msecsSinceEpoch / periodMs
                                : -((-msecsSinceEpoch + periodMs - 1) / periodMs);
}

} // namespace

Timer::Timer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
}

Timer::~Timer() = default;

void Timer::setAlignedToSeconds(bool aligned)
{
    m_aligned = aligned;
    // Its alarm is made now: of alarms that ring together, the event loop
    // serves the one made first first, so the timer aligned first (the bell
    // clock) ticks first.
    if (aligned)
        alarm();
}

void Timer::setAlarm(std::unique_ptr<WallClockAlarm> alarm)
{
    m_alarm = std::move(alarm);
    connect(m_alarm.get(), &WallClockAlarm::rang, this, &Timer::onAlarmRang);
    connect(m_alarm.get(), &WallClockAlarm::clockSet, this, &Timer::onClockSet);
}

WallClockAlarm &Timer::alarm()
{
    if (!m_alarm)
        setAlarm(std::make_unique<KernelAlarm>(nullptr));
    return *m_alarm;
}

qint64 Timer::currentPeriod()
{
    return PeriodOf(alarm().now(), m_period);
}

void Timer::setPeriod(int milliseconds)
{
    milliseconds = milliseconds > 0 ? milliseconds : 0;
    const bool changed = milliseconds != m_period;
    m_period = milliseconds;
    if (!changed && (m_timer.isActive() || m_alignedRunning))
        return; // starting it again while it runs changes nothing
    m_timer.stop();
    if (m_alignedRunning) {
        m_alarm->cancel();
        m_alignedRunning = false;
    }
    if (m_period == 0)
        return;
    if (runsAligned()) {
        // The period it starts in counts as ticked: the first tick comes as
        // the next period begins.
        m_alignedRunning = true;
        m_lastPeriod = currentPeriod();
        setAlarmForNextPeriod(m_lastPeriod);
    } else {
        m_timer.start(m_period);
    }
}

void Timer::setAlarmForNextPeriod(qint64 period)
{
    alarm().set((period + 1) * m_period);
}

// The alarm for the next period is set before this period's tick is handled,
// so a handler that waits longer than a period lets it ring meanwhile, and
// that tick is dropped by the handler's guard, not made up afterwards.
void Timer::onAlarmRang()
{
    if (!m_alignedRunning)
        return;
    const qint64 period = currentPeriod();
    setAlarmForNextPeriod(period);
    if (period == m_lastPeriod)
        return; // rang early, still in the period already ticked
    m_lastPeriod = period;
    emit tick();
}

void Timer::onClockSet()
{
    if (!m_alignedRunning)
        return;
    const qint64 period = currentPeriod();
    setAlarmForNextPeriod(period);
    if (period <= m_lastPeriod) {
        // Set back (or within the period): the period it lands in is not
        // ticked again; the periods that follow are, as they begin.
        m_lastPeriod = period;
        return;
    }
    m_lastPeriod = period;
    emit tick();
}

} // namespace platform
