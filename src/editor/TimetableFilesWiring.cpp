/*
 * Binds the main window's load, backup and reset menu items to LoadTimetableFile, BackupTimetable
 * and ResetSystem respectively.
 */
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "editor/TimetableFiles.h"
#include "platform/Pause.h"

using platform::ConnectMenuItem;

void ConnectTimetableFileHandlers(MainWindow &window)
{
    ConnectMenuItem(window.LoadTimetableFileItem, &window, LoadTimetableFile);
    ConnectMenuItem(window.BackupTimetableItem, &window, BackupTimetable);
    ConnectMenuItem(window.ResetSystemItem, &window, ResetSystem);
}
