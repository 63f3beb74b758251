/*
 * Ends the process through an installed ProcessExiter when one is set, otherwise through
 * std::exit.
 */
#include "platform/ProcessExit.h"

#include <cstdlib>

namespace platform {
namespace {
ProcessExiter *installed = nullptr;
}

void ProcessExiter::setInstance(ProcessExiter *exiter)
{
    installed = exiter;
}

void ExitProcess(int code)
{
    if (installed)
        installed->exit(code);
    std::exit(code);
}

} // namespace platform
