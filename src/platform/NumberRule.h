#pragma once

#include <QString>

namespace platform {

// The one rule by which the system reads a text as a number: its leading
// decimal number (optional sign, digits, optional point and fraction), cut
// toward zero; a text that does not start with a number gives 0. Values beyond
// the 32-bit range are held at its ends rather than wrapping around.
int ToNumber(const QString &text);

} // namespace platform
