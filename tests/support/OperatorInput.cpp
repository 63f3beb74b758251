/*
 * Queues a key press and release in the window system's event queue for the widget's top-level
 * window, to be delivered later by the event loop rather than during the call.
 */
#include "support/OperatorInput.h"

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

void QueueOperatorKey(QWidget *window, Qt::Key key)
{
    // The key goes to the native window of the top-level window, which exists only once that
    // window is shown.
    QWindow *handle = window->window()->windowHandle();
    using Delivery = QWindowSystemInterface::AsynchronousDelivery;
    QWindowSystemInterface::handleKeyEvent<Delivery>(handle, QEvent::KeyPress, key, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<Delivery>(handle, QEvent::KeyRelease, key, Qt::NoModifier);
}
