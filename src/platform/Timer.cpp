#include "platform/Timer.h"

#include <QDateTime>

namespace platform {
namespace {
// How long after the start of a second an aligned tick is due: late enough
// that the clock has surely turned, early enough to leave the second to the
// handler.
constexpr int kAlignedOffsetMs = 15;
} // namespace

Timer::Timer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::onTimeout);
}

void Timer::setAlignedToSeconds(bool aligned)
{
    m_aligned = aligned;
}

void Timer::setPeriod(int milliseconds)
{
    milliseconds = milliseconds > 0 ? milliseconds : 0;
    const bool changed = milliseconds != m_period;
    m_period = milliseconds;
    if (m_period == 0) {
        m_timer.stop();
        return;
    }
    if (!changed && m_timer.isActive())
        return;
    if (m_aligned && m_period == 1000) {
        m_timer.setSingleShot(true);
        scheduleNextSecond();
    } else {
        m_timer.setSingleShot(false);
        m_timer.start(m_period);
    }
}

void Timer::scheduleNextSecond()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_timer.start(int(1000 - now % 1000) + kAlignedOffsetMs);
}

void Timer::onTimeout()
{
    if (!m_timer.isSingleShot()) {
        emit tick();
        return;
    }
    // The next tick is set before this one is handled, so a handler that
    // waits longer than a second lets it fall due (and be dropped).
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    scheduleNextSecond();
    if (second == m_lastSecond)
        return; // woke up early, still in the second already handled
    m_lastSecond = second;
    emit tick();
}

} // namespace platform
