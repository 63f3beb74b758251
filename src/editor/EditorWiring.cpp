/*
 * Connects the edit-timetable button's click to OnEditTimetableClicked, which opens the editor or
 * raises it.
 */
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "editor/TimetableEditor.h"
#include "platform/Pause.h"

void ConnectEditorHandlers(MainWindow &window)
{
    platform::ConnectHandler(window.EditTimetableButton, &QPushButton::clicked, &window,
                             OnEditTimetableClicked);
}
