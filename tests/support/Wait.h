#pragma once

#include <functional>

// Runs the event loop until condition holds or timeoutMs pass; true when it
// holds. For waiting on what arrives through the event loop: real playback,
// a socket's bytes, a child process, a window shown.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
