/*
 * Reports a failure: stores the reason when asked and returns false.
 */
#include "datatool/ToolFailure.h"

namespace datatool {

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace datatool
