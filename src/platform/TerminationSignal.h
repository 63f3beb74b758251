#pragma once

namespace platform {

// Makes SIGTERM and SIGINT (the desktop session ending, a service stop) end
// the message loop, so the program goes through its normal clean-up.
void QuitOnTerminationSignal();

// True once such a signal has been handled.
bool TerminationRequested();

} // namespace platform
