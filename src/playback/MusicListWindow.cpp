/*
 * Builds the track-list window from its designer form and turns the close box and a double-click
 * on the list's viewport into the closing and listDoubleClicked signals. Rows are added one file
 * name at a time, and a row is read back or selected by its 0-based index.
 */
#include "playback/MusicListWindow.h"

#include <QCloseEvent>
#include <QHeaderView>

MusicListWindow::MusicListWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setupUi(this);
    // After closeEvent accepts, the widget deletes itself, so QPointer holders of it become null.
    setAttribute(Qt::WA_DeleteOnClose);
    MusicListView->header()->setStretchLastSection(false);
    MusicListView->setColumnWidth(0, 209);
    MusicListView->setColumnWidth(1, 50);
    // Mouse events land on the viewport rather than on the tree widget, so the filter goes there.
    MusicListView->viewport()->installEventFilter(this);
}

void MusicListWindow::appendTrack(const QString &fileName)
{
    auto *item = new QTreeWidgetItem(MusicListView, {fileName, QString()});
    item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    item->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
}

int MusicListWindow::rowCount() const
{
    return MusicListView->topLevelItemCount();
}

int MusicListWindow::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = MusicListView->selectedItems();
    // The first selected item's top-level index, counted from 0.
    return selected.isEmpty() ? -1 : MusicListView->indexOfTopLevelItem(selected.first());
}

void MusicListWindow::selectRow(int row)
{
    // An out-of-range row, such as -1 from a musicIndex of 0, gives no item.
    QTreeWidgetItem *item = MusicListView->topLevelItem(row);
    if (!item) {
        MusicListView->clearSelection();
        return;
    }
    MusicListView->setCurrentItem(item);
    MusicListView->scrollToItem(item);
}

void MusicListWindow::closeEvent(QCloseEvent *event)
{
    // Emitted before accepting, so its handlers run while the window still exists.
    emit closing();
    event->accept();
}

bool MusicListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MusicListView->viewport() && event->type() == QEvent::MouseButtonDblClick)
        emit listDoubleClicked();
    // The double-click is not swallowed and still reaches the view.
    return QWidget::eventFilter(watched, event);
}
