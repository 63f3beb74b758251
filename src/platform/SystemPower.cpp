#include "platform/SystemPower.h"

#include "platform/InstallSettings.h"
#include "platform/ProgramLauncher.h"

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
    StartCommandLine(InstallSetting(key), {});
}

} // namespace platform
