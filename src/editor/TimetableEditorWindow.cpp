#include "editor/TimetableEditorWindow.h"

TimetableEditorWindow::TimetableEditorWindow(QWidget *parent)
    : ClosingWindow(parent)
{
    setupUi(this);
    setFixedSize(size());
    // The weekday columns need room for a tick only; the time column for a
    // whole "HH:MM:SS". The bell and track columns are sized on opening.
    EditorGrid->setColumnWidth(0, 68);
}
