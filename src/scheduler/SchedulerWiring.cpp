#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "platform/Pause.h"
#include "scheduler/RelayBoard.h"
#include "scheduler/TimetableState.h"

using platform::ConnectHandler;

void ConnectSchedulerHandlers(MainWindow &window)
{
    CreateRelayPort(window);
    ConnectHandler(window.AmpOnButton, &QPushButton::clicked, &window, OnAmpOnButtonClicked);
    ConnectHandler(window.AmpOffButton, &QPushButton::clicked, &window, OnAmpOffButtonClicked);
    ConnectHandler(window.RelayStateItem, &QAction::triggered, &window, QueryRelayState);

    ConnectHandler(window.StartTimetableItem, &QAction::triggered, &window, StartTimetable);
    ConnectHandler(window.StopTimetableItem, &QAction::triggered, &window, StopTimetable);
    for (const WeekdayOverrideItem &entry : WeekdayOverrideItems()) {
        QAction *item = entry.item;
        const int weekday = entry.weekday;
        ConnectHandler(item, &QAction::triggered, &window, [item, weekday](bool checkedNow) {
            // A check item flips itself before it reports the choice; the
            // override decides from the state the operator saw, so put that
            // back first.
            item->setChecked(!checkedNow);
            ToggleWeekdayOverride(item, weekday);
        });
    }
}
