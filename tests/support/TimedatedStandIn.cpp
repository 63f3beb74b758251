#include "support/TimedatedStandIn.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <atomic>

namespace {

const QString kName = QStringLiteral("org.freedesktop.timedate1");
const QString kPath = QStringLiteral("/org/freedesktop/timedate1");

} // namespace

struct TimedatedStandInState {
    mutable QMutex mutex;
    QList<TimedatedCall> calls;
    QString errorName;
    QString errorMessage;
    int delayMilliseconds = 0;
    std::atomic<int> answered{0};
};

TimedatedStandInObject::TimedatedStandInObject(std::shared_ptr<TimedatedStandInState> state,
                                               const QDBusConnection &bus)
    : m_state(std::move(state))
    , m_bus(bus)
{
}

void TimedatedStandInObject::SetTime(qlonglong usecUtc, bool relative, bool interactive,
                                     const QDBusMessage &message)
{
    // Keeps Qt from answering when the slot returns, so the reply built here can be sent later,
    // from the timer.
    message.setDelayedReply(true);
    QDBusMessage reply;
    int delay = 0;
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->calls.append({usecUtc, relative, interactive});
        // The error name and its message are read under the same lock that refuseWith holds while
        // setting them, so a call never gets one without the other.
        reply = m_state->errorName.isEmpty()
            ? message.createReply()
            : message.createErrorReply(m_state->errorName, m_state->errorMessage);
        delay = m_state->delayMilliseconds;
    }
    const auto answer = [state = m_state, bus = m_bus, reply] {
        bus.send(reply);
        ++state->answered;
    };
    if (delay > 0)
        QTimer::singleShot(delay, this, answer);
    else
        answer();
}

TimedatedStandIn::TimedatedStandIn(const QString &busAddress)
    : m_state(std::make_shared<TimedatedStandInState>())
{
    static std::atomic<int> made{0};
    m_connectionName = QStringLiteral("timedated-stand-in-%1").arg(++made);
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, m_connectionName);
    // On a bus that cannot be reached there is no object and no running thread, and isServing
    // stays false.
    if (!bus.isConnected())
        return;
    m_object = new TimedatedStandInObject(m_state, bus);
    m_object->moveToThread(&m_thread);
    m_thread.start();
    // The object is in its thread before it is exported, so each call is handled there; the name
    // is requested only once the object has been registered.
    m_serving = bus.registerObject(kPath, kName, m_object, QDBusConnection::ExportAllSlots)
        && bus.registerService(kName);
}

TimedatedStandIn::~TimedatedStandIn()
{
    if (m_object) {
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(kName);
        bus.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    delete m_object;
}

void TimedatedStandIn::refuseWith(const QString &errorName, const QString &message)
{
    const QMutexLocker lock(&m_state->mutex);
    m_state->errorName = errorName;
    m_state->errorMessage = message;
}

void TimedatedStandIn::answerAfter(int milliseconds)
{
    const QMutexLocker lock(&m_state->mutex);
    m_state->delayMilliseconds = milliseconds;
}

QList<TimedatedCall> TimedatedStandIn::calls() const
{
    const QMutexLocker lock(&m_state->mutex);
    return m_state->calls;
}

int TimedatedStandIn::answered() const
{
    return m_state->answered;
}
