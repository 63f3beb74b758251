/*
 * Hands the one main window to each subsystem's connecting routine in turn. Each routine wires its
 * own controls, so this only sets the order.
 */
#include "app/Connections.h"

#include "editor/EditorConnections.h"
#include "editor/TimetableFilesConnections.h"
#include "playback/PlaybackConnections.h"
#include "remote/RemoteConnections.h"
#include "scheduler/BellClockConnections.h"
#include "scheduler/SchedulerConnections.h"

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
