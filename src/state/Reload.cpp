#include "state/Reload.h"

#include "platform/Pause.h"
#include "state/MainWindow.h"

namespace {
void (*loadRoutine)() = nullptr;
}

void SetLoadSystemRoutine(void (*loadSystem)())
{
    loadRoutine = loadSystem;
}

void ReloadSystem()
{
    // Asked for while a handler waits (a bell's tick, a weather read) or
    // while a load runs: the reload runs once that handler or load has ended.
    // Requests made meanwhile are served by that one reload, which reads
    // everything anew.
    static bool reloadHeld = false;
    if (platform::WaitInProgress()) {
        if (!reloadHeld) {
            reloadHeld = true;
            platform::RunOutsideWaits([] {
                reloadHeld = false;
                if (mainWindowExists())
                    ReloadSystem();
            });
        }
        return;
    }

    MainWindow &w = mainWindow();
    w.BellClockTimer->setPeriod(0);
    // The daily jobs' clock must not tick inside the load's waits either;
    // the load starts it again.
    w.DailyJobsTimer->setPeriod(0);
    w.TimetableListGrid->clearGrid();
    w.TimetableListGrid->setTextCell(0, 0, QStringLiteral("播放类型"));
    w.TimetableListGrid->setTextCell(0, 1, QStringLiteral("时间"));
    if (loadRoutine)
        loadRoutine();
}
