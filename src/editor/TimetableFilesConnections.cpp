/*
 * Hooks three main-window menu items to their handlers: loading a timetable file, backing up the
 * database, and reloading the whole system.
 */
#include "editor/TimetableFiles.h"
#include "editor/TimetableFilesConnections.h"
#include "platform/Pause.h"
#include "state/MainWindow.h"

using platform::ConnectMenuItem;

void ConnectTimetableFileHandlers(MainWindow &window)
{
    ConnectMenuItem(window.LoadTimetableFileItem, &window, LoadTimetableFile);
    ConnectMenuItem(window.BackupTimetableItem, &window, BackupTimetable);
    ConnectMenuItem(window.ResetSystemItem, &window, ResetSystem);
}
