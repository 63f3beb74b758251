#pragma once

#include <QString>

namespace platform {

// The one rule by which the system reads a text as a number: its leading
// decimal number (optional sign, digits, optional point and fraction), cut
// toward zero; a text that does not start with a number gives 0. Values beyond
// the 32-bit range are held at its ends rather than wrapping around.
int ToNumber(const QString &text);

// The same leading decimal number with its fraction kept, for the few boxes
// whose numbers are not cut to whole ones (the read-aloud repeat count).
double ToReal(const QString &text);

// The decimal text of a number as the system writes it into a box or a
// setting: whole numbers without a decimal point ("3", "-1"), others with
// at most ten decimals and no trailing zeros ("0.5").
QString RealText(double value);

} // namespace platform
