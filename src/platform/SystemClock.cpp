/*
 * Gives a forward-only millisecond count and asks the system to set its local clock; both calls go
 * to a test host instead when one is installed. Setting the clock turns the local date and time
 * into microseconds since the epoch and sends timedated's SetTime over the system bus without
 * waiting. Any refusal is written to standard error once the answer arrives.
 */
#include "platform/SystemClock.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDateTime>

#include <cstdio>
#include <ctime>

namespace platform {
namespace {

// The host from SystemClockHost::setInstance; null means the real machine. It is not owned here.
SystemClockHost *installed = nullptr;

const QString kTimedated = QStringLiteral("org.freedesktop.timedate1");
const QString kTimedatePath = QStringLiteral("/org/freedesktop/timedate1");

void ReportClockNotSet(const QString &target, const QString &reason)
{
    std::fprintf(stderr, "vemra: the clock was not set to %s: %s\n", qPrintable(target),
                 qPrintable(reason.simplified()));
}

QString Reason(const QDBusError &error)
{
    QString message = error.message().simplified();
    // An error without text still yields a readable line, in the form message (error name).
    if (message.isEmpty())
        message = QStringLiteral("no reason given");
    return QStringLiteral("%1 (%2)").arg(message, error.name());
}

} // namespace

void SystemClockHost::setInstance(SystemClockHost *host)
{
    installed = host;
}

qint64 MillisecondsSinceStart()
{
    if (installed)
        return installed->millisecondsSinceStart();
    timespec now{};
    // CLOCK_BOOTTIME goes on counting while the machine sleeps, as the
    // Windows tick count does.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncates to whole milliseconds: 5 s and 999999999 ns give 5999.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SetLocalDateTime(const QDate &date, const QTime &time)
{
    if (installed) {
        installed->setLocalDateTime(date, time);
        return;
    }
    const QDateTime local(date, time, Qt::LocalTime);
    const QString target = date.toString(Qt::ISODate) + u'T' + time.toString(Qt::ISODate);
    // An invalid date or time gives an invalid QDateTime, and nothing is sent then.
    if (!local.isValid()) {
        ReportClockNotSet(target, QStringLiteral("that is no local time"));
        return;
    }
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        ReportClockNotSet(target, QStringLiteral("no system bus: ") + Reason(bus.lastError()));
        return;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(kTimedated, kTimedatePath, kTimedated,
                                                          QStringLiteral("SetTime"));
    // Microseconds since the epoch, an absolute time; and polkit is not to
    // ask for a password: the PC rings unattended, and nobody would answer.
    request << qlonglong(local.toMSecsSinceEpoch() * 1000) << false << false;
    request.setInteractiveAuthorizationAllowed(false);
    // The watcher has no parent and deletes itself once the answer has come. The target is
    // captured by value, so the report still names what was asked.
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(request));
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer,
                     [target](QDBusPendingCallWatcher *call) {
                         if (call->isError())
                             ReportClockNotSet(target, Reason(call->error()));
                         call->deleteLater();
                     });
}

} // namespace platform
