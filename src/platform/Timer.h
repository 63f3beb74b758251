#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// A window timer as the system uses it: a period in milliseconds, where 0
// means switched off.
//
// A timer aligned to the clock's seconds (the bell clock) does not run on a
// free 1000 ms period, which drifts against the clock: now and then such a
// timer skips a second or ticks twice in one. It ticks once in every second
// of the wall clock instead, shortly after the second begins, and never twice
// in the same second.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);

    void setPeriod(int milliseconds);
    int period() const { return m_period; }

    void setAlignedToSeconds(bool aligned);

signals:
    void tick();

private:
    void onTimeout();
    void scheduleNextSecond();

    QTimer m_timer;
    int m_period = 0;
    bool m_aligned = false;
    qint64 m_lastSecond = -1;
};

} // namespace platform
