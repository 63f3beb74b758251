/*
 * Starts a private dbus-daemon as the system bus when the process was launched with the address
 * from startAddress(): it writes a bus configuration into a temporary folder, runs the daemon in
 * the foreground, reads the address it prints, and stops it on destruction. The daemon's standard
 * error is kept in a log file beside the configuration.
 */
#include "support/PrivateSystemBus.h"

#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

namespace {

const char kBusAddressVariable[] = "DBUS_SYSTEM_BUS_ADDRESS";

// The policy lets any sender reach any destination, eavesdrop and own any name, so the program
// under test can claim whatever service name it needs.
QByteArray Configuration(const QByteArray &address)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>"
        + address
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
}

} // namespace

QByteArray PrivateSystemBus::startAddress()
{
    return "unix:path=" + TestProcessFolder().toUtf8() + "/system_bus_socket";
}

PrivateSystemBus::PrivateSystemBus()
{
    const QByteArray address = qgetenv(kBusAddressVariable);
    // The daemon starts only when the environment already points at this process's socket;
    // otherwise address() stays empty.
    if (address != startAddress())
        return;
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Without a temporary folder or a dbus-daemon on the path nothing starts and address() stays
    // empty.
    if (!m_dir.isValid() || daemon.isEmpty())
        return;
    const QString configPath = m_dir.filePath(QStringLiteral("system-bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(Configuration(address)) < 0)
        return;
    config.close();

    // The daemon's own complaints (a root that may not raise its file limit)
    // are kept apart, for a failure's message.
    m_daemon.setStandardErrorFile(m_dir.filePath(QStringLiteral("daemon.log")));
    // --nofork keeps the daemon as the child QProcess tracks, and --print-address=1 makes it write
    // its address to standard output once it listens.
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    QByteArray printed;
    const QDeadlineTimer deadline(5000);
    // Reads until a full line arrives, within 5 seconds in total: each wait gets only what is left
    // of the deadline.
    while (!printed.contains('\n') && !deadline.hasExpired()
           && m_daemon.waitForReadyRead(int(deadline.remainingTime())))
        printed += m_daemon.readAllStandardOutput();
    if (!printed.contains('\n'))
        return;
    // Only the first line counts, trimmed of whitespace.
    m_address = QString::fromUtf8(printed.left(printed.indexOf('\n')).trimmed());
}

PrivateSystemBus::~PrivateSystemBus()
{
    // Asks the daemon to end with SIGTERM first and kills it only when it has not finished within
    // 3 seconds.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
}

// Reads the log afresh on each call, so it holds whatever the daemon has written up to now.
QByteArray PrivateSystemBus::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("daemon.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
