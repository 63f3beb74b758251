#pragma once

#include <QDateTime>
#include <QString>

// Correcting the PC's clock from the "Date" header of a web server's answer
// (the installation setting "time_server"), as Beijing time: the header's
// Greenwich time plus eight hours, whatever time zone the PC is set to, plus
// the whole seconds from the request's start to the clock's setting (a bell
// that rang inside the request's wait included).

// The menu item "时间与网络同步" and the daily correction. Shows nothing.
void SynchronizeClock();

// True when the clock was set (the setting asked for; a refusal of the
// operating system is not noticed here), false when no usable time came:
// no time server set, no answer within the request's limits, no "Date"
// header, or one that ParseDateHeader refuses.
bool FetchWebTimeAndSetClock();

// Reads a header such as "Sun, 14 Dec 2025 03:20:00 GMT" (six parts
// separated by single blanks, the zone "GMT", an English month abbreviation,
// a year from 2009 to 5000, a day from 1 to 31) into out as a date and time
// of day with no zone. Refuses every other form, and also a header whose
// parts pass but name no real moment (31 Nov, 25:61:00); out then holds the
// current moment.
bool ParseDateHeader(const QString &header, QDateTime &out);
