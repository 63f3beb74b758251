/*
 * Connects each tick of the window's BellClockTimer to OnBellClockTick, with the window as
 * context.
 */
#include "platform/Pause.h"
#include "scheduler/BellClock.h"
#include "scheduler/BellClockConnections.h"
#include "state/MainWindow.h"

void ConnectBellClockHandlers(MainWindow &w)
{
    platform::ConnectHandler(w.BellClockTimer, &platform::Timer::tick, &w, OnBellClockTick);
}
