#include "platform/GridControl.h"

namespace platform {

GridControl::GridControl(QWidget *parent) : QTableWidget(parent) {}
int GridControl::gridRowCount() const { return rowCount(); }
void GridControl::setGridRowCount(int rows) { setRowCount(rows); }
void GridControl::setTextCell(int, int, const QString &) {}
void GridControl::setCheckCell(int, int, bool) {}
GridControl::CellKind GridControl::cellKind(int, int) const { return CellKind::Text; }
QString GridControl::cellText(int, int) const { return {}; }
bool GridControl::cellChecked(int, int) const { return false; }
void GridControl::setRangeColour(int, int, int, int, quint32) {}
quint32 GridControl::cellColour(int, int) const { return 0; }
int GridControl::cursorRow() const { return currentRow(); }
int GridControl::cursorColumn() const { return currentColumn(); }
void GridControl::placeCursor(int, int) {}
void GridControl::insertGridRow(int) {}
void GridControl::deleteGridRow(int) {}
void GridControl::clearGrid() {}
void GridControl::setColumnKind(int, CellKind) {}
void GridControl::setGridColumnWidth(int, int) {}
void GridControl::clearDropDownItems() {}
void GridControl::addDropDownItem(const QString &) {}
QStringList GridControl::dropDownItems() const { return {}; }
void GridControl::setRangeStyle(int, int, int, int, int) {}
void GridControl::setRangeFlag(int, int, int, int, bool) {}

} // namespace platform
