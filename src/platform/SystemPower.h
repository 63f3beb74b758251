#pragma once

namespace platform {

// What SystemShutdownRequest asks of the operating system.
enum class ShutdownKind { PowerOff = 1, Restart = 2 };

// Asks the operating system to shut the PC down or restart it, forced: the
// installation's command "shutdown_command" or "restart_command" is started
// and not waited for. Its result is not tested.
void SystemShutdownRequest(ShutdownKind kind, bool forced);

// Replaces the request (tests only: records it instead of ending the machine).
class SystemPowerHost
{
public:
    virtual ~SystemPowerHost() = default;
    virtual void request(ShutdownKind kind, bool forced) = 0;
    static void setInstance(SystemPowerHost *host);
};

} // namespace platform
