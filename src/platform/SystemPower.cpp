#include "platform/SystemPower.h"

#include "platform/CommandLine.h"
#include "platform/InstallSettings.h"

#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace platform {
namespace {
SystemPowerHost *installed = nullptr;
}

void SystemPowerHost::setInstance(SystemPowerHost *host)
{
    installed = host;
}

void SystemShutdownRequest(ShutdownKind kind, bool forced)
{
    if (installed) {
        installed->request(kind, forced);
        return;
    }
    // The installation's commands are forced by their nature (systemctl
    // poweroff and reboot end every session); `forced` has no other form.
    const QString key = kind == ShutdownKind::Restart ? QStringLiteral("restart_command")
                                                      : QStringLiteral("shutdown_command");
    QString why;
    QStringList command = SplitCommandLine(InstallSetting(key), &why);
    if (command.isEmpty()) {
        if (!why.isEmpty())
            std::fprintf(stderr, "vemra: could not start %s: %s\n", qPrintable(key), qPrintable(why));
        return;
    }
    const QString program = command.takeFirst();
    if (!QProcess::startDetached(program, command))
        std::fprintf(stderr, "vemra: could not start %s (%s)\n", qPrintable(key), qPrintable(program));
}

} // namespace platform
