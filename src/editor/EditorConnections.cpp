/*
 * Wires the main window's edit-timetable button to OnEditTimetableClicked, which opens the editor
 * or raises it.
 */
#include "editor/EditorConnections.h"
#include "editor/TimetableEditor.h"
#include "platform/Pause.h"
#include "state/MainWindow.h"

void ConnectEditorHandlers(MainWindow &window)
{
    platform::ConnectHandler(window.EditTimetableButton, &QPushButton::clicked, &window,
                             OnEditTimetableClicked);
}
