#pragma once

#include <QStringList>
#include <QTableWidget>

namespace platform {

// The grid control: a table of typed cells whose row 0 is the header row.
// Its four events are raised by the user's actions only, never by the
// operations below.
class GridControl : public QTableWidget
{
    Q_OBJECT
public:
    enum class CellKind { Text, CheckBox, DropDown };

    explicit GridControl(QWidget *parent = nullptr);

    // Row count, row 0 included: a larger count appends empty rows, a smaller
    // one drops the last rows.
    int gridRowCount() const;
    void setGridRowCount(int rows);

    void setTextCell(int row, int column, const QString &text);
    void setCheckCell(int row, int column, bool checked);
    CellKind cellKind(int row, int column) const;
    QString cellText(int row, int column) const;
    bool cellChecked(int row, int column) const;

    // Rows past the last one are ignored.
    void setRangeColour(int firstRow, int firstColumn, int lastRow, int lastColumn,
                        quint32 colour);
    quint32 cellColour(int row, int column) const;

    int cursorRow() const;
    int cursorColumn() const;
    void placeCursor(int row, int column);

    void insertGridRow(int row);
    void deleteGridRow(int row);
    void clearGrid();

    void setColumnKind(int column, CellKind kind);
    void setGridColumnWidth(int column, int width);
    void clearDropDownItems();
    void addDropDownItem(const QString &text);
    QStringList dropDownItems() const;
    void setRangeStyle(int firstRow, int firstColumn, int lastRow, int lastColumn, int value);
    void setRangeFlag(int firstRow, int firstColumn, int lastRow, int lastColumn, bool on);

signals:
    void cursorMoved();
    void cellEdited(int row, int column);
    void dropDownItemChosen(const QString &text);
    void headerClicked(int column);
};

} // namespace platform
