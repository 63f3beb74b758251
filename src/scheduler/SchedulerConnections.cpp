/*
 * Wires the scheduler's controls to their handlers once, when the main window is built. It covers
 * the relay line and amplifier buttons, starting and stopping the timetable, the weekday override
 * items, the timetable grid's cursor, the audition, the bell types menu, the daily jobs timer and
 * the clock sync menu item.
 */
#include "platform/Pause.h"
#include "scheduler/Audition.h"
#include "scheduler/DailyJobs.h"
#include "scheduler/NetworkTime.h"
#include "scheduler/RelayBoard.h"
#include "scheduler/SchedulerConnections.h"
#include "scheduler/TimetableState.h"
#include "state/MainWindow.h"

using platform::ConnectHandler;
using platform::ConnectMenuItem;

void ConnectSchedulerHandlers(MainWindow &window)
{
    // Created first as a child of the window; RelayPort finds it later by name.
    CreateRelayPort(window);
    ConnectHandler(window.AmpOnButton, &QPushButton::clicked, &window, OnAmpOnButtonClicked);
    ConnectHandler(window.AmpOffButton, &QPushButton::clicked, &window, OnAmpOffButtonClicked);
    ConnectMenuItem(window.RelayStateItem, &window, QueryRelayState);

    ConnectMenuItem(window.StartTimetableItem, &window, StartTimetable);
    ConnectMenuItem(window.StopTimetableItem, &window, StopTimetable);
    // Each weekday item gets its own handler, which captures that item and its weekday number.
    for (const WeekdayOverrideItem &entry : WeekdayOverrideItems()) {
        QAction *item = entry.item;
        const int weekday = entry.weekday;
        ConnectMenuItem(item, &window, [item, weekday](bool checkedNow) {
            // A check item flips itself before it reports the choice; the
            // override decides from the state the operator saw, so put that
            // back first.
            item->setChecked(!checkedNow);
            ToggleWeekdayOverride(item, weekday);
        });
    }

    ConnectHandler(window.TimetableListGrid, &platform::GridControl::cursorMoved, &window,
                   OnTimetableListCursorMoved);
    ConnectHandler(window.AuditionButton, &QPushButton::clicked, &window, OnAuditionClicked);
    ConnectMenuItem(window.BellTypesItem, &window, ShowBellTypes);

    // This timer only ticks once the load has given it a period.
    ConnectHandler(window.DailyJobsTimer, &platform::Timer::tick, &window, OnDailyJobsTick);
    ConnectMenuItem(window.SyncClockItem, &window, SynchronizeClock);
}
