#pragma once

namespace platform {

// Ends the process with the given exit code, running the clean-up registered
// with std::atexit.
[[noreturn]] void ExitProcess(int code);

// Replaces how the process ends (tests only: a test that runs a routine which
// may end the program installs one that throws instead).
class ProcessExiter
{
public:
    virtual ~ProcessExiter() = default;
    [[noreturn]] virtual void exit(int code) = 0;
    static void setInstance(ProcessExiter *exiter);
};

} // namespace platform
