#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// Formats a date-time with the C library's strftime conversions ("%y-%m-%d").
QString FormatDateTime(const QDateTime &moment, const char *format);

} // namespace platform
