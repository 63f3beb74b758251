#pragma once

#include <QStringView>
#include <QTime>

#include <optional>

namespace platform {

// The one reader of a time of day written as text: hours, a colon, minutes
// and optionally a colon and seconds, each one or two ASCII digits ("8:00",
// "08:05:07", "8:5"), up to 23:59:59. Any other text gives nothing: the empty
// text, "25:00", "8:61", "8", a date before the time, and a blank around it
// (each reader says which blanks it lets stand around a time and takes them
// off first). Read by hand, not by a pattern: the bell clock reads every
// timetable row's text on every tick.
std::optional<QTime> ParseTimeOfDay(QStringView text);

} // namespace platform
