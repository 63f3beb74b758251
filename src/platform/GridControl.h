#pragma once

#include <QStringList>
#include <QTableWidget>

namespace platform {

class GridCellDelegate;

// The grid control: a table of typed cells whose row 0 is the header row.
// Row 0 is an ordinary row of the table (counted, written and read like the
// others) that is shown as the grid's title bar, so the titles stay in view
// while the timetable rows scroll; a click on a title raises headerClicked.
// Its four events are raised by the user's actions only, never by the
// operations below.
class GridControl : public QTableWidget
{
    Q_OBJECT
public:
    enum class CellKind { Text, CheckBox, DropDown };

    explicit GridControl(QWidget *parent = nullptr);
    ~GridControl() override;

    // Row count, row 0 included: a larger count appends empty rows, a smaller
    // one drops the last rows.
    int gridRowCount() const;
    void setGridRowCount(int rows);

    // Cells outside the grid are not written. In a check-box or drop-down
    // column the column's kind stays: a text written into a check-box cell is
    // shown beside the box, a check value written into a drop-down cell is
    // ignored. Row 0 holds texts only.
    void setTextCell(int row, int column, const QString &text);
    void setCheckCell(int row, int column, bool checked);
    CellKind cellKind(int row, int column) const;
    QString cellText(int row, int column) const;
    bool cellChecked(int row, int column) const;
    // The cell's value by its kind: a bool for a check cell, else its text.
    QVariant cellValue(int row, int column) const;

    // Windows colour values 0x00BBGGRR. Rows and columns outside the grid are
    // ignored. A cell never coloured reads as white.
    void setRangeColour(int firstRow, int firstColumn, int lastRow, int lastColumn,
                        quint32 colour);
    quint32 cellColour(int row, int column) const;

    // -1 when there is no cursor.
    int cursorRow() const;
    int cursorColumn() const;
    // A cell outside the timetable rows (row 0 included) leaves the cursor
    // where it is.
    void placeCursor(int row, int column);
    // Ends an edit that the user is still typing in a cell, as Return would:
    // the typed text goes into the cell (and raises cellEdited when it
    // changed it). An open drop-down list is closed without a choice.
    void commitOpenEdit();

    // Timetable rows only: row 0 is neither inserted before nor deleted, and
    // a row outside the grid changes nothing. Inserting at the row count
    // appends a row.
    void insertGridRow(int row);
    void deleteGridRow(int row);
    // Every cell emptied (texts, ticks and colours); the rows, the column
    // kinds and the drop-down items stay, and row 0 can be written again.
    void clearGrid();

    // Holds for rows 1 and up, rows added later included; row 0 keeps its
    // titles. CellKind::Text turns the column back into plain cells.
    void setColumnKind(int column, CellKind kind);
    void setGridColumnWidth(int column, int width);
    // One item list for the whole grid, offered by every drop-down cell.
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

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class GridCellDelegate;

    // Marks a stretch in which the grid itself moves the cursor, so that no
    // cursor event is raised for it.
    struct Quiet {
        explicit Quiet(GridControl &grid) : m_grid(grid) { ++m_grid.m_quiet; }
        ~Quiet() { --m_grid.m_quiet; }
        GridControl &m_grid;
    };

    bool inGrid(int row, int column) const;
    CellKind columnKind(int column) const;
    QTableWidgetItem *ensureItem(int row, int column);
    void shapeItem(QTableWidgetItem *cell, int row, int column);
    void shapeRows(int firstRow, int lastRow);
    void shapeColumns(int firstColumn, int lastColumn);
    void showTitles(int firstColumn, int lastColumn);
    void keepTitleRowHidden();
    void dropCursorFromTitleRow();

    // The user's edits, reported by the cell delegate.
    void userChoseItem(QWidget *editor, const QPersistentModelIndex &cell, const QString &text);

    int m_quiet = 0;
    QHash<int, CellKind> m_columnKinds;
    QStringList m_dropDownItems;
};

} // namespace platform
