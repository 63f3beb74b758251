#include "editor/ClosingWindow.h"

#include <QCloseEvent>

ClosingWindow::ClosingWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void ClosingWindow::keepOpen()
{
    m_keepOpen = true;
}

void ClosingWindow::closeEvent(QCloseEvent *event)
{
    // A second close while the first one's handler still asks, saves or
    // restores would act twice, or destroy the controls under it.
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
