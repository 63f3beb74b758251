#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// A window timer as the system uses it: a period in milliseconds, where 0
// means switched off.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);

    void setPeriod(int milliseconds);
    int period() const { return m_period; }

signals:
    void tick();

private:
    QTimer m_timer;
    int m_period = 0;
};

} // namespace platform
