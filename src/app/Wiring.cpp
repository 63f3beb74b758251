/*
 * Runs each subsystem's own wiring on the one main window, in this fixed order, from the shell
 * first to the settings last.
 */
#include "app/Wiring.h"

void ConnectHandlers(MainWindow &window)
{
    ConnectShellHandlers(window);
    ConnectPlaybackHandlers(window);
    ConnectSchedulerHandlers(window);
    ConnectBellClockHandlers(window);
    ConnectEditorHandlers(window);
    ConnectTimetableFileHandlers(window);
    ConnectRemoteHandlers(window);
    ConnectSettingsHandlers(window);
}
