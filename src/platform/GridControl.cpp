#include "platform/GridControl.h"

#include "platform/Lamp.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cmath>

namespace platform {

namespace {

// Per-cell kind, for cells of plain columns that were written as check boxes.
constexpr int KindRole = Qt::UserRole + 1;
// The Windows colour value last given to the cell.
constexpr int ColourRole = Qt::UserRole + 2;
constexpr quint32 White = 0x00FFFFFF;

// Black or white, whichever reads better on the background (by relative
// luminance, as contrast is judged).
QColor TextColourOn(const QColor &background)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(background.redF()) +
                             0.7152 * linear(background.greenF()) +
                             0.0722 * linear(background.blueF());
    // Equal contrast against black and white lies at a luminance of about 0.18.
    return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

// Every change the user makes to a cell passes through the delegate (typing,
// a tick, a drop-down choice), so this is where the grid learns of them;
// the grid's own operations write the items directly and raise nothing.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    explicit GridCellDelegate(GridControl *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (m_grid->cellKind(index.row(), index.column()) != GridControl::CellKind::DropDown)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->addItems(m_grid->dropDownItems());
        const QPersistentModelIndex cell(index);
        GridControl *grid = m_grid;
        QObject::connect(box, &QComboBox::activated, grid, [grid, box, cell](int item) {
            grid->userChoseItem(box, cell, box->itemText(item));
        });
        // The list drops at once, as the operator opened the cell to choose.
        QTimer::singleShot(0, box, &QComboBox::showPopup);
        return box;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            box->setCurrentIndex(box->findText(index.data().toString(), Qt::MatchExactly));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // A drop-down cell changes only when an item is chosen; leaving the
        // list without a choice keeps the cell's text, also one not among
        // the items.
        if (qobject_cast<QComboBox *>(editor))
            return;
        const QString before = index.data(Qt::EditRole).toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        if (index.data(Qt::EditRole).toString() != before)
            emit m_grid->cellEdited(index.row(), index.column());
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const QVariant before = index.data(Qt::CheckStateRole);
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        if (handled && index.isValid() && index.data(Qt::CheckStateRole) != before)
            emit m_grid->cellEdited(index.row(), index.column());
        return handled;
    }

    // The cursor's cell is framed instead of filled with the selection
    // colour, so the row colours that mark the current and the ringing row
    // stay visible under it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        const bool marked = plain.state & QStyle::State_Selected;
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        if (!marked)
            return;
        // Two tones, so that the frame shows on any row colour.
        painter->save();
        painter->setBrush(Qt::NoBrush);
        QPen pen(option.palette.color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        const QVariant background = index.data(Qt::BackgroundRole);
        const QColor under = background.isValid() ? background.value<QBrush>().color()
                                                  : option.palette.color(QPalette::Base);
        painter->setPen(QPen(TextColourOn(under), 1));
        painter->drawRect(QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5));
        painter->restore();
    }

private:
    GridControl *m_grid;
};

GridControl::GridControl(QWidget *parent)
    : QTableWidget(parent)
{
    setItemDelegate(new GridCellDelegate(this));
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    setDragDropMode(NoDragDrop);
    setSortingEnabled(false);

    // Row 0 is shown through the title bar; the row itself stays hidden in
    // the body. With single selection of items a title click selects
    // nothing, so it never moves the cursor.
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridControl::headerClicked);

    QAbstractItemModel *cells = model();
    connect(cells, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (topLeft.row() == 0)
                    showTitles(topLeft.column(), bottomRight.column());
            });
    connect(cells, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                shapeRows(first, last);
                keepTitleRowHidden();
                if (first == 0)
                    showTitles(0, columnCount() - 1);
            });
    connect(cells, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int) {
                keepTitleRowHidden();
                if (first == 0)
                    showTitles(0, columnCount() - 1);
            });
    connect(cells, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                shapeColumns(first, last);
                showTitles(first, last);
            });
    connect(cells, &QAbstractItemModel::modelReset, this, [this] {
        keepTitleRowHidden();
        showTitles(0, columnCount() - 1);
    });
}

GridControl::~GridControl()
{
    // The table's model outlives this part of the grid and reports its own
    // teardown; nothing here may answer it any more.
    disconnect(model(), nullptr, this, nullptr);
}

int GridControl::gridRowCount() const
{
    return rowCount();
}

void GridControl::setGridRowCount(int rows)
{
    Quiet quiet(*this);
    setRowCount(qMax(rows, 0));
    dropCursorFromTitleRow();
}

bool GridControl::inGrid(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

GridControl::CellKind GridControl::columnKind(int column) const
{
    return m_columnKinds.value(column, CellKind::Text);
}

GridControl::CellKind GridControl::cellKind(int row, int column) const
{
    if (!inGrid(row, column))
        return CellKind::Text;
    if (row >= 1 && columnKind(column) != CellKind::Text)
        return columnKind(column);
    const QTableWidgetItem *cell = item(row, column);
    if (row >= 1 && cell && cell->data(KindRole).toInt() == int(CellKind::CheckBox))
        return CellKind::CheckBox;
    return CellKind::Text;
}

QTableWidgetItem *GridControl::ensureItem(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        shapeItem(cell, row, column);
        setItem(row, column, cell);
    }
    return cell;
}

void GridControl::shapeItem(QTableWidgetItem *cell, int row, int column)
{
    // The item may not be in the table yet, so its kind is worked out here
    // rather than through cellKind.
    CellKind kind = CellKind::Text;
    if (row >= 1) {
        kind = columnKind(column);
        if (kind == CellKind::Text && cell->data(KindRole).toInt() == int(CellKind::CheckBox))
            kind = CellKind::CheckBox;
    }
    if (row == 0) {
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setData(Qt::CheckStateRole, QVariant());
    } else if (kind == CellKind::CheckBox) {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        if (!cell->data(Qt::CheckStateRole).isValid())
            cell->setCheckState(Qt::Unchecked);
    } else {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        cell->setData(Qt::CheckStateRole, QVariant());
    }
}

void GridControl::shapeRows(int firstRow, int lastRow)
{
    for (int row = qMax(firstRow, 1); row <= lastRow; ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (columnKind(column) == CellKind::CheckBox)
                ensureItem(row, column);
}

void GridControl::shapeColumns(int firstColumn, int lastColumn)
{
    for (int column = firstColumn; column <= lastColumn; ++column) {
        for (int row = 1; row < rowCount(); ++row) {
            if (columnKind(column) == CellKind::CheckBox)
                ensureItem(row, column);
            else if (QTableWidgetItem *cell = item(row, column))
                shapeItem(cell, row, column);
        }
    }
}

void GridControl::showTitles(int firstColumn, int lastColumn)
{
    for (int column = qMax(firstColumn, 0); column <= lastColumn && column < columnCount();
         ++column) {
        const QTableWidgetItem *cell = rowCount() > 0 ? item(0, column) : nullptr;
        const QString title = cell ? cell->text() : QString();
        QTableWidgetItem *header = horizontalHeaderItem(column);
        if (!header) {
            // Without an item the title bar would show column numbers.
            setHorizontalHeaderItem(column, new QTableWidgetItem(title));
        } else if (header->text() != title) {
            header->setText(title);
        }
    }
}

void GridControl::keepTitleRowHidden()
{
    for (int row = 0; row < rowCount(); ++row)
        if (isRowHidden(row) != (row == 0))
            setRowHidden(row, row == 0);
}

void GridControl::dropCursorFromTitleRow()
{
    // Removing the cursor's row lets the table fall back on a neighbour,
    // which may be the hidden row 0: then there is no cursor.
    if (currentRow() == 0) {
        Quiet quiet(*this);
        selectionModel()->clearCurrentIndex();
        clearSelection();
    }
}

void GridControl::setTextCell(int row, int column, const QString &text)
{
    if (!inGrid(row, column))
        return;
    QTableWidgetItem *cell = ensureItem(row, column);
    if (row == 0 || columnKind(column) == CellKind::Text) {
        cell->setData(KindRole, int(CellKind::Text));
        shapeItem(cell, row, column);
    }
    cell->setText(text);
}

void GridControl::setCheckCell(int row, int column, bool checked)
{
    if (!inGrid(row, column) || row == 0 || columnKind(column) == CellKind::DropDown)
        return;
    QTableWidgetItem *cell = ensureItem(row, column);
    if (columnKind(column) == CellKind::Text) {
        cell->setData(KindRole, int(CellKind::CheckBox));
        shapeItem(cell, row, column);
    }
    cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString GridControl::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = inGrid(row, column) ? item(row, column) : nullptr;
    return cell ? cell->text() : QString();
}

bool GridControl::cellChecked(int row, int column) const
{
    if (cellKind(row, column) != CellKind::CheckBox)
        return false;
    const QTableWidgetItem *cell = item(row, column);
    return cell && cell->checkState() == Qt::Checked;
}

QVariant GridControl::cellValue(int row, int column) const
{
    if (cellKind(row, column) == CellKind::CheckBox)
        return cellChecked(row, column);
    return cellText(row, column);
}

void GridControl::setRangeColour(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                 quint32 colour)
{
    const QColor background = FromWindowsColour(colour);
    const QColor text = TextColourOn(background);
    const int rowEnd = qMin(lastRow, rowCount() - 1);
    const int columnEnd = qMin(lastColumn, columnCount() - 1);
    for (int row = qMax(firstRow, 0); row <= rowEnd; ++row) {
        for (int column = qMax(firstColumn, 0); column <= columnEnd; ++column) {
            QTableWidgetItem *cell = ensureItem(row, column);
            cell->setData(ColourRole, colour);
            cell->setBackground(background);
            cell->setForeground(text);
        }
    }
}

quint32 GridControl::cellColour(int row, int column) const
{
    const QTableWidgetItem *cell = inGrid(row, column) ? item(row, column) : nullptr;
    const QVariant colour = cell ? cell->data(ColourRole) : QVariant();
    return colour.isValid() ? colour.toUInt() : White;
}

int GridControl::cursorRow() const
{
    return currentIndex().isValid() ? currentRow() : -1;
}

int GridControl::cursorColumn() const
{
    return currentIndex().isValid() ? currentColumn() : -1;
}

void GridControl::placeCursor(int row, int column)
{
    if (row < 1 || !inGrid(row, column))
        return;
    Quiet quiet(*this);
    setCurrentCell(row, column);
    scrollTo(model()->index(row, column));
}

void GridControl::commitOpenEdit()
{
    if (state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridControl::insertGridRow(int row)
{
    if (row < 1 || row > rowCount())
        return;
    Quiet quiet(*this);
    insertRow(row);
}

void GridControl::deleteGridRow(int row)
{
    if (row < 1 || row >= rowCount())
        return;
    Quiet quiet(*this);
    removeRow(row);
    dropCursorFromTitleRow();
}

void GridControl::clearGrid()
{
    Quiet quiet(*this);
    clearContents();
    shapeRows(1, rowCount() - 1);
    keepTitleRowHidden();
    showTitles(0, columnCount() - 1);
}

void GridControl::setColumnKind(int column, CellKind kind)
{
    if (column < 0)
        return;
    if (kind == CellKind::Text)
        m_columnKinds.remove(column);
    else
        m_columnKinds.insert(column, kind);
    if (column < columnCount())
        shapeColumns(column, column);
}

void GridControl::setGridColumnWidth(int column, int width)
{
    if (column >= 0 && column < columnCount() && width >= 0)
        setColumnWidth(column, width);
}

void GridControl::clearDropDownItems()
{
    m_dropDownItems.clear();
}

void GridControl::addDropDownItem(const QString &text)
{
    m_dropDownItems.append(text);
}

QStringList GridControl::dropDownItems() const
{
    return m_dropDownItems;
}

// The grid has one look: the range style and flag that the system passes
// have no visible effect here.
void GridControl::setRangeStyle(int, int, int, int, int) {}
void GridControl::setRangeFlag(int, int, int, int, bool) {}

void GridControl::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableWidget::currentChanged(current, previous);
    if (m_quiet == 0 && current != previous)
        emit cursorMoved();
}

void GridControl::focusInEvent(QFocusEvent *event)
{
    // Qt puts the cursor on the first cell when a grid without one gets the
    // focus; the cursor is the operator's to place, so it is taken back.
    const bool hadCursor = currentIndex().isValid();
    Quiet quiet(*this);
    QTableWidget::focusInEvent(event);
    if (!hadCursor && currentIndex().isValid()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    }
}

void GridControl::mousePressEvent(QMouseEvent *event)
{
    // A press on a check box goes to the box alone; the cursor follows the
    // click all the same, so a tick is always made on the cursor's row. The
    // cursor moves without selecting, so that the table takes the click for
    // one on a fresh cell: only a click on the cursor's own cell starts an
    // edit, never the click that brings the cursor there.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid() || index == currentIndex()) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    const QPersistentModelIndex cell(index);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    QTableWidget::mousePressEvent(event);
    if (cell.isValid() && cell == currentIndex() && !selectionModel()->isSelected(cell))
        selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
}

void GridControl::userChoseItem(QWidget *editor, const QPersistentModelIndex &cell,
                                const QString &text)
{
    // The list is closed before anyone hears of the choice: a handler may
    // open a window of its own.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!cell.isValid())
        return;
    QTableWidgetItem *target = ensureItem(cell.row(), cell.column());
    const bool changed = target->text() != text;
    target->setText(text);
    if (changed)
        emit cellEdited(cell.row(), cell.column());
    emit dropDownItemChosen(text);
}

} // namespace platform
