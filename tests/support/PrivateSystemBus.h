#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own in place of the machine's system bus,
// started from a configuration in a temporary folder (anyone may own any
// name). It listens where DBUS_SYSTEM_BUS_ADDRESS points, which the test
// program declares from its start:
//     const StartVariable bus("DBUS_SYSTEM_BUS_ADDRESS", PrivateSystemBus::startAddress);
// The program connects to the system bus once in a process and keeps that
// connection, so one such bus serves a whole test program: start it before
// the first call that reaches the system bus, and keep it until the last.
class PrivateSystemBus
{
public:
    // A socket in the test process's own folder.
    static QByteArray startAddress();

    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus &) = delete;
    PrivateSystemBus &operator=(const PrivateSystemBus &) = delete;

    // The bus's address; empty when the daemon did not start (or the
    // program was not started with startAddress()).
    QString address() const { return m_address; }
    // What the daemon wrote to standard error, for a failure's message.
    QByteArray log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
