#include "editor/TimetableEditorWindow.h"

#include <QCloseEvent>

TimetableEditorWindow::TimetableEditorWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
    setFixedSize(size());
    // The weekday columns need room for a tick only; the time column for a
    // whole "HH:MM:SS". The bell and track columns are sized on opening.
    EditorGrid->setColumnWidth(0, 68);
    setAttribute(Qt::WA_DeleteOnClose);
}

void TimetableEditorWindow::keepOpen()
{
    m_keepOpen = true;
}

void TimetableEditorWindow::closeEvent(QCloseEvent *event)
{
    // A second close while the first one still asks or saves would destroy
    // the grid under it.
    if (m_closing) {
        event->ignore();
        return;
    }
    // Closed already and waiting to be destroyed: nothing more to decide.
    if (m_closed) {
        event->accept();
        return;
    }
    m_closing = true;
    m_keepOpen = false;
    emit closing();
    m_closing = false;
    m_closed = !m_keepOpen;
    event->setAccepted(m_closed);
}
