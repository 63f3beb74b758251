#include "support/WindowSystemInput.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

using Now = QWindowSystemInterface::SynchronousDelivery;

QWindow *HandleOf(QWidget *widget)
{
    return widget->window()->windowHandle();
}

void Key(QWindow *window, int key, const QString &text)
{
    QWindowSystemInterface::handleKeyEvent<Now>(window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<Now>(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
    // What the key set going (a cell editor ended by Return) runs before the
    // next key, as it does between the operator's keys.
    QCoreApplication::processEvents();
}

} // namespace

void ClickCloseBox(QWidget *widget)
{
    QWindowSystemInterface::handleCloseEvent<Now>(HandleOf(widget));
}

void ClickWithMouse(QWidget *widget)
{
    QWindow *window = HandleOf(widget);
    const QPoint local = widget->mapTo(widget->window(), widget->rect().center());
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    QWindowSystemInterface::handleMouseEvent<Now>(window, local, global, Qt::LeftButton,
                                                  Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Now>(window, local, global, Qt::NoButton,
                                                  Qt::LeftButton, QEvent::MouseButtonRelease);
}

void TypeOnKeyboard(QWidget *widget, const QString &text, Qt::Key key)
{
    QWindow *window = HandleOf(widget);
    for (const QChar c : text)
        // A key of the ASCII range has the code of its capital.
        Key(window, c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), QString(c));
    if (key != Qt::Key_unknown)
        Key(window, key, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
}
