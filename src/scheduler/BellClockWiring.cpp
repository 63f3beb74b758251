/*
 * Each tick of the window's BellClockTimer runs OnBellClockTick, connected with the window as
 * context.
 */
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "platform/Pause.h"
#include "scheduler/BellClock.h"

void ConnectBellClockHandlers(MainWindow &w)
{
    platform::ConnectHandler(w.BellClockTimer, &platform::Timer::tick, &w, OnBellClockTick);
}
