#include "editor/TimetableFiles.h"
#include "editor/TimetableFilesConnections.h"
#include "platform/Pause.h"
#include "state/MainWindow.h"

using platform::ConnectHandler;

void ConnectTimetableFileHandlers(MainWindow &window)
{
    ConnectHandler(window.LoadTimetableFileItem, &QAction::triggered, &window, LoadTimetableFile);
    ConnectHandler(window.BackupTimetableItem, &QAction::triggered, &window, BackupTimetable);
    ConnectHandler(window.ResetSystemItem, &QAction::triggered, &window, ResetSystem);
}
