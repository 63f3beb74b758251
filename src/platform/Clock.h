#pragma once

#include <QDateTime>

namespace platform {

// The current local date and time in whole seconds. Everything that compares
// moments (the bell clock, the daily jobs, the weather date) asks this clock,
// so a test can put the system at any moment by installing its own.
class Clock
{
public:
    virtual ~Clock() = default;

    static QDateTime now();

    // Installs a replacement clock (tests only); nullptr restores the system clock.
    static void setInstance(Clock *clock);

protected:
    virtual QDateTime currentDateTimeImpl() const;
};

} // namespace platform
