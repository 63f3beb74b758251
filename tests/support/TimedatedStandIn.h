#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>

struct TimedatedCall {
    qlonglong usecUtc = 0;
    bool relative = true;
    bool interactive = true;
};

struct TimedatedStandInState;

// The stand-in's object on the bus; it lives in the stand-in's thread.
class TimedatedStandInObject : public QObject
{
    Q_OBJECT
public:
    TimedatedStandInObject(std::shared_ptr<TimedatedStandInState> state, const QDBusConnection &bus);

public slots:
    void SetTime(qlonglong usecUtc, bool relative, bool interactive, const QDBusMessage &message);

private:
    std::shared_ptr<TimedatedStandInState> m_state;
    QDBusConnection m_bus;
};

// systemd's timedated as the program meets it on a bus: the name
// org.freedesktop.timedate1 with the object /org/freedesktop/timedate1 and
// its method SetTime(x usec_utc, b relative, b interactive). It records each
// call and answers it, with success or with the error the test chose, at
// once or after a delay; it sets no clock. It runs in a thread of its own, as
// the real service runs in a process of its own: it answers whether or not
// the test's event loop is running.
class TimedatedStandIn
{
public:
    explicit TimedatedStandIn(const QString &busAddress);
    ~TimedatedStandIn();
    TimedatedStandIn(const TimedatedStandIn &) = delete;
    TimedatedStandIn &operator=(const TimedatedStandIn &) = delete;

    // True when it holds the name on the bus.
    bool isServing() const { return m_serving; }

    // Answers with this error from now on (as timedated does where automatic
    // time synchronisation is on, or polkit says no).
    void refuseWith(const QString &errorName, const QString &message);
    // Answers each call only this long after it came.
    void answerAfter(int milliseconds);

    QList<TimedatedCall> calls() const;
    // How many calls it has answered.
    int answered() const;

private:
    std::shared_ptr<TimedatedStandInState> m_state;
    QThread m_thread;
    TimedatedStandInObject *m_object = nullptr;
    QString m_connectionName;
    bool m_serving = false;
};
