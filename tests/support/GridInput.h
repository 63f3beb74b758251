#pragma once

#include <QPoint>
#include <QString>

class QWidget;
namespace platform {
class GridControl;
}

// The operator's mouse and keys on a grid control, sent straight to the
// widget under them and handled at once. For tests of what a click or a key
// on a cell does; WindowSystemInput.h goes the window system's way instead.

// Where a cell's middle, its check box and a column's title lie: the cell
// and check box in the grid's viewport, the title in its header's viewport.
QPoint CellCentre(const platform::GridControl &grid, int row, int column);
QPoint CheckBoxCentre(const platform::GridControl &grid, int row, int column);
QPoint TitleCentre(const platform::GridControl &grid, int column);

// A left click, or a double click, at `at` in `target`.
void Click(QWidget *target, QPoint at);
void DoubleClick(QWidget *target, QPoint at);

// A click in the middle of a cell, on its check box, on a column's title.
void ClickCell(platform::GridControl &grid, int row, int column);
void ClickCheckBox(platform::GridControl &grid, int row, int column);
void ClickTitle(platform::GridControl &grid, int column);

// A press and a release of `key` with `text`, to `target` (the grid or its
// open cell editor); TypeText sends each character of `text` as a key.
void PressKey(QWidget *target, int key, const QString &text = {});
void TypeText(QWidget *target, const QString &text);
