/*
 * Synthesizes mouse clicks and key presses on a grid control by computing target points from the
 * grid's own geometry and sending events straight to the viewport or header, so they are handled
 * before the call returns. Positions come from CellCentre, CheckBoxCentre and TitleCentre; Click
 * and DoubleClick build on SendMouse, and the Click helpers for cells, check boxes and titles join
 * a position to a click.
 */
#include "support/GridInput.h"

#include "platform/GridControl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

// The button that changed is always given as left; `buttons` is the state after the event, so a
// release passes no buttons.
void SendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

QPoint CellCentre(const platform::GridControl &grid, int row, int column)
{
    // visualRect is in viewport coordinates, which is why ClickCell sends its click to the
    // viewport.
    return grid.visualRect(grid.model()->index(row, column)).center();
}

QPoint CheckBoxCentre(const platform::GridControl &grid, int row, int column)
{
    // Asks the grid's style where it draws the check indicator inside the cell's rectangle, so the
    // point follows the style rather than a fixed offset.
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.rect = grid.visualRect(grid.model()->index(row, column));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid).center();
}

QPoint TitleCentre(const platform::GridControl &grid, int column)
{
    const QHeaderView *header = grid.horizontalHeader();
    // sectionViewportPosition takes horizontal scrolling into account; the height is halved for
    // the header's vertical middle.
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
}

void Click(QWidget *target, QPoint at)
{
    SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Press, release, double-click, release: the sequence a real double click produces, with the
// second press arriving as MouseButtonDblClick.
void DoubleClick(QWidget *target, QPoint at)
{
    Click(target, at);
    SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void ClickCell(platform::GridControl &grid, int row, int column)
{
    Click(grid.viewport(), CellCentre(grid, row, column));
}

void ClickCheckBox(platform::GridControl &grid, int row, int column)
{
    Click(grid.viewport(), CheckBoxCentre(grid, row, column));
}

void ClickTitle(platform::GridControl &grid, int column)
{
    Click(grid.horizontalHeader()->viewport(), TitleCentre(grid, column));
}

void PressKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Each character goes as its own press and release with Qt::Key_unknown, so the receiver acts on
// its text alone.
void TypeText(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        PressKey(target, Qt::Key_unknown, QString(c));
}
