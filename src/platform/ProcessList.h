#pragma once

#include <QStringList>

namespace platform {

// The executable file name, without folder, of every running process that
// the system can see, in process-number order.
QStringList RunningExecutableNames();

} // namespace platform
