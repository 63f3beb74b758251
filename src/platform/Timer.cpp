#include "platform/Timer.h"

namespace platform {

Timer::Timer(QObject *parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setPeriod(int milliseconds)
{
    m_period = milliseconds > 0 ? milliseconds : 0;
    if (m_period == 0) {
        m_timer.stop();
        return;
    }
    if (m_timer.isActive() && m_timer.interval() == m_period)
        return;
    m_timer.start(m_period);
}

} // namespace platform
