#include "editor/TimetableEditor.h"

#include "editor/CombinedBell.h"
#include "editor/TimetableEditorWindow.h"
#include "editor/TimetableExport.h"
#include "editor/TimetableSave.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Pause.h"
#include "playback/Radio.h"
#include "state/AppState.h"
#include "state/BellKinds.h"
#include "state/Colours.h"
#include "state/MainWindow.h"

#include <QPointer>
#include <QSignalBlocker>

using platform::GridControl;

namespace {

const QString kTrackQuestion = QStringLiteral("是否替换为选择的文件!!点否则转为默认状态!");

const QStringList kColumnTitles = {
    QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"),
    QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
    QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
    QStringLiteral("周日"),
};

// Bells that bring their own sound: a track of the row's own would never play.
const QStringList kOwnSoundBells = {kMusic, kRadio, kSpeech, kWeather};

constexpr int kFriday = 7; // grid column of "周五"

QPointer<TimetableEditorWindow> theEditor;

GridControl &Grid()
{
    return *theEditor->EditorGrid;
}

void WhitenRows()
{
    Grid().setRangeColour(1, 0, Grid().gridRowCount() - 1, kLastWeekdayColumn, kEditorRowsColour);
}

// A current row past the last one colours nothing; the title row is never
// coloured.
void MarkCurrentRow(int row)
{
    if (row >= 1)
        Grid().setRangeColour(row, 0, row, kLastWeekdayColumn, kEditorCurrentRowColour);
}

// A new row's own content: the bell's own sound, Monday to Friday.
void FillNewRow(int row)
{
    Grid().setTextCell(row, kTrackColumn, kDefaultTrack);
    for (int column = kFirstWeekdayColumn; column <= kFriday; ++column)
        Grid().setCheckCell(row, column, true);
}

// After a row button the cursor stands on the current row, or nowhere when
// there is no such row, so that a choice or a tick made at the cursor next
// lands on the row that is marked green; the bell text restored by the
// combined-bell chooser is that row's.
void PutCursorOnCurrentRow(int column)
{
    AppState &s = appState();
    GridControl &grid = Grid();
    if (IsEditorTimetableRow(s.selectedRow)) {
        grid.placeCursor(s.selectedRow, column);
        s.savedBellCell = grid.cellText(s.selectedRow, kBellColumn);
        return;
    }
    const QSignalBlocker quiet(&grid);
    grid.selectionModel()->clearCurrentIndex();
    grid.clearSelection();
}

// What is still being typed in a cell goes into the grid before a button
// acts on the grid: it is neither lost nor left out.
void KeepTypedEdit()
{
    Grid().commitOpenEdit();
}

} // namespace

int WeekdayOfColumn(int column)
{
    return column == kLastWeekdayColumn ? 1 : column - 1;
}

TimetableEditorWindow *timetableEditorWindow()
{
    return theEditor;
}

bool IsEditorTimetableRow(int row)
{
    return theEditor && row >= 1 && row < Grid().gridRowCount();
}

void OnEditTimetableClicked()
{
    if (theEditor) {
        theEditor->raise();
        theEditor->activateWindow();
        return;
    }
    using platform::ConnectHandler;
    auto *window = new TimetableEditorWindow(&mainWindow());
    theEditor = window;
    GridControl *grid = window->EditorGrid;
    ConnectHandler(grid, &GridControl::cursorMoved, window, OnEditorCursorMoved);
    ConnectHandler(grid, &GridControl::headerClicked, window, OnEditorHeaderClicked);
    ConnectHandler(grid, &GridControl::cellEdited, window, OnEditorCellEdited);
    ConnectHandler(grid, &GridControl::dropDownItemChosen, window, OnBellDropDownChosen);
    ConnectHandler(window->CheckAllBox, &QCheckBox::clicked, window, OnCheckAllClicked);
    ConnectHandler(window->InsertRowButton, &QPushButton::clicked, window, OnInsertRowClicked);
    ConnectHandler(window->AddRowButton, &QPushButton::clicked, window, OnAddRowClicked);
    ConnectHandler(window->DeleteRowButton, &QPushButton::clicked, window, OnDeleteRowClicked);
    ConnectHandler(window->EditorSaveButton, &QPushButton::clicked, window, OnEditorSaveClicked);
    ConnectHandler(window->ExportButton, &QPushButton::clicked, window,
                   [window] {
                       KeepTypedEdit();
                       ExportTimetable(*window->EditorGrid);
                   });
    ConnectHandler(window, &TimetableEditorWindow::closing, window, OnEditorClosing);
    OnEditorCreated();
    window->show();
}

void OnEditorCreated()
{
    AppState &s = appState();
    GridControl &grid = Grid();
    s.editorModified = 0;
    s.selectedRow = 1;

    const int rows = s.timetableRowCount + 1;
    grid.setGridRowCount(rows);
    grid.setRangeFlag(1, kTrackColumn, rows, kTrackColumn, true);
    grid.setRangeStyle(0, 0, rows, kLastWeekdayColumn, 2);
    for (int column = 0; column < kColumnTitles.size(); ++column)
        grid.setTextCell(0, column, kColumnTitles[column]);

    grid.clearDropDownItems();
    for (const QString &name : s.bellNames)
        grid.addDropDownItem(name);
    grid.addDropDownItem(CombinedBellItem());

    grid.setColumnKind(kBellColumn, GridControl::CellKind::DropDown);
    grid.setGridColumnWidth(kBellColumn, 100);
    grid.setGridColumnWidth(kTrackColumn, 200);
    for (int column = kFirstWeekdayColumn; column <= kLastWeekdayColumn; ++column)
        grid.setColumnKind(column, GridControl::CellKind::CheckBox);

    for (int r = 1; r <= s.timetableRowCount; ++r) {
        grid.setTextCell(r, kTimeColumn, s.timetableTimes.value(r - 1));
        grid.setTextCell(r, kBellColumn, s.timetableBells.value(r - 1));
        grid.setTextCell(r, kTrackColumn, s.timetableTracks.value(r - 1));
        for (int column = kFirstWeekdayColumn; column <= kLastWeekdayColumn; ++column) {
            const int weekday = WeekdayOfColumn(column);
            grid.setCheckCell(r, column,
                              s.timetableWeekdays[weekday].value(r - 1) == QStringLiteral("是"));
        }
    }
}

void OnEditorCursorMoved()
{
    AppState &s = appState();
    GridControl &grid = Grid();
    WhitenRows();
    s.selectedRow = grid.cursorRow();
    if (s.selectedRow == -1)
        return;
    s.savedBellCell = grid.cellText(s.selectedRow, kBellColumn);
    MarkCurrentRow(s.selectedRow);

    if (grid.cursorColumn() == kTrackColumn) {
        const int row = s.selectedRow;
        const QString path =
            platform::FileDialog::getOpenFileName(theEditor, QString(), MediaFileFilter);
        if (!theEditor)
            return;
        if (!path.isEmpty()) {
            grid.setTextCell(row, kTrackColumn, path);
        } else if (platform::AskQuestion(kTrackQuestion, platform::QuestionButtons::YesNo)
                   == platform::QuestionAnswer::No) {
            grid.setTextCell(row, kTrackColumn, kDefaultTrack);
        }
        s.editorModified = 1;
    }
    DefaultTrackRule();
}

void DefaultTrackRule()
{
    if (!theEditor)
        return;
    GridControl &grid = Grid();
    const int row = grid.cursorRow();
    if (!IsEditorTimetableRow(row))
        return;
    const QString bell = grid.cellText(row, kBellColumn);
    // A "+" in first place makes no combined bell: there is no first part.
    const bool combined = bell.indexOf(u'+') > 0;
    if (grid.cellText(row, kTrackColumn).isEmpty() || kOwnSoundBells.contains(bell) || combined) {
        grid.setTextCell(row, kTrackColumn, kDefaultTrack);
        appState().editorModified = 1;
    }
}

void OnEditorHeaderClicked(int column)
{
    if (column < kFirstWeekdayColumn || column > kLastWeekdayColumn)
        return;
    appState().checkAllColumn = column;
    Grid().setRangeColour(1, column, Grid().gridRowCount(), column, kMarkedColumnColour);
}

void OnCheckAllClicked()
{
    AppState &s = appState();
    GridControl &grid = Grid();
    const int column = s.checkAllColumn;
    if (column < kFirstWeekdayColumn || column > kLastWeekdayColumn
        || grid.cellColour(1, column) != kMarkedColumnColour)
        return;
    const bool tick = theEditor->CheckAllBox->isChecked();
    for (int row = 1; row < grid.gridRowCount(); ++row)
        grid.setCheckCell(row, column, tick);
    s.editorModified = 1;
}

void OnInsertRowClicked()
{
    AppState &s = appState();
    GridControl &grid = Grid();
    KeepTypedEdit();
    const int row = s.selectedRow;
    // At the row count the new row goes after the last one.
    if (row < 1 || row > grid.gridRowCount())
        return;
    grid.insertGridRow(row);
    WhitenRows();
    MarkCurrentRow(row);
    FillNewRow(row);
    s.editorModified = 1;
    // What the operator types next is the new row's time.
    PutCursorOnCurrentRow(kTimeColumn);
    grid.setFocus();
}

void OnAddRowClicked()
{
    AppState &s = appState();
    GridControl &grid = Grid();
    KeepTypedEdit();
    const int row = grid.gridRowCount();
    grid.setGridRowCount(row + 1);
    WhitenRows();
    MarkCurrentRow(row);
    FillNewRow(row);
    s.editorModified = 1;
    // The new row, green and under the cursor, is the current row: a delete
    // or a combined bell chosen next is meant for it.
    s.selectedRow = row;
    PutCursorOnCurrentRow(kTimeColumn);
    // What the operator types next is the new row's time.
    grid.setFocus();
}

void OnDeleteRowClicked()
{
    AppState &s = appState();
    GridControl &grid = Grid();
    KeepTypedEdit();
    const int row = s.selectedRow;
    if (!IsEditorTimetableRow(row))
        return;
    grid.deleteGridRow(row);
    WhitenRows();
    // After the last row the current row names no row: nothing turns green.
    MarkCurrentRow(row);
    s.editorModified = 1;
    PutCursorOnCurrentRow(qMax(grid.cursorColumn(), 0));
}

void OnEditorCellEdited()
{
    appState().editorModified = 1;
}

void OnEditorSaveClicked()
{
    if (!theEditor)
        return;
    KeepTypedEdit();
    theEditor->close();
}
