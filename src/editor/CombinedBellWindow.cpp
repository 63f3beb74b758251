#include "editor/CombinedBellWindow.h"

#include <QCloseEvent>

CombinedBellWindow::CombinedBellWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
    setFixedSize(size());
    setAttribute(Qt::WA_DeleteOnClose);
}

void CombinedBellWindow::closeEvent(QCloseEvent *event)
{
    // The closing handler restores the bell cell once.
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
    emit closing();
    m_closing = false;
    m_closed = true;
    event->accept();
}
