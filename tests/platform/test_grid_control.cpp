/*
 * Drives GridControl through its own calls and through simulated clicks and keys, checking cell
 * kinds, values, colours, cursor placement and which signals fire. The fixture builds a
 * five-column grid with titles in row 0, a drop-down column 1 and check-box columns 3 and 4, shows
 * it, and logs every cursorMoved, cellEdited, dropDownItemChosen and headerClicked emission as a
 * text in m_events. Tests compare m_events with exact lists, so both the order and the count of
 * emissions matter. The program's own calls are expected to raise no events, while the user's
 * clicks, keys and edits do.
 */
#include "platform/GridControl.h"

#include "support/GridInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using platform::GridControl;
using Kind = GridControl::CellKind;

namespace {

// The grid as the timetable editor sets it up: titles in row 0, a drop-down
// bell column and check-box weekday columns.
class GridControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_grid.setColumnCount(5);
        m_grid.resize(500, 300);
        // The count includes the title row: four rows are the titles plus timetable rows 1 to 3.
        m_grid.setGridRowCount(4);
        const QStringList titles = {QStringLiteral("时间"), QStringLiteral("铃声"),
                                    QStringLiteral("曲目"), QStringLiteral("周一"),
                                    QStringLiteral("周二")};
        // The titles also become the horizontal header texts, as the header tests read them back.
        for (int column = 0; column < titles.size(); ++column)
            m_grid.setTextCell(0, column, titles[column]);
        // The list is cleared first so these three items are the only choices; the drop-down test
        // expects a count of 3.
        m_grid.clearDropDownItems();
        m_grid.addDropDownItem(QStringLiteral("上课"));
        m_grid.addDropDownItem(QStringLiteral("下课"));
        m_grid.addDropDownItem(QStringLiteral("铃1+铃2……"));
        // A column's kind applies to its cells below the titles, including rows added later.
        m_grid.setColumnKind(1, Kind::DropDown);
        m_grid.setColumnKind(3, Kind::CheckBox);
        m_grid.setColumnKind(4, Kind::CheckBox);
        for (int row = 1; row < 4; ++row) {
            // Rows 1 to 3 get 08:00:00, 09:00:00 and 10:00:00: row + 7 padded to two digits.
            m_grid.setTextCell(row, 0, QStringLiteral("%1:00:00").arg(row + 7, 2, 10, QLatin1Char('0')));
            m_grid.setTextCell(row, 1, QStringLiteral("上课"));
            m_grid.setTextCell(row, 2, QStringLiteral("默认"));
        }
        // Shown so that clicks, key presses and focus reach a real widget.
        m_grid.show();

        // Each signal is logged with its arguments; the grid is the context object, so the
        // connections end when it does.
        QObject::connect(&m_grid, &GridControl::cursorMoved, &m_grid,
                         [this] { m_events << QStringLiteral("cursorMoved"); });
        QObject::connect(&m_grid, &GridControl::cellEdited, &m_grid, [this](int row, int column) {
            m_events << QStringLiteral("cellEdited %1 %2").arg(row).arg(column);
        });
        QObject::connect(&m_grid, &GridControl::dropDownItemChosen, &m_grid,
                         [this](const QString &text) {
                             m_events << QStringLiteral("dropDownItemChosen ") + text;
                         });
        QObject::connect(&m_grid, &GridControl::headerClicked, &m_grid, [this](int column) {
            m_events << QStringLiteral("headerClicked %1").arg(column);
        });
    }

    // Opens the text editor of row 2's time cell with F2, its text selected;
    // nullptr when none opened.
    QLineEdit *openTimeEditor()
    {
        // The cursor is placed by code, which raises no event, so m_events is still empty when the
        // edit begins.
        m_grid.placeCursor(2, 0);
        m_grid.setFocus();
        PressKey(&m_grid, Qt::Key_F2);
        // The editor is the grid's QLineEdit child; selecting its text makes the typing replace
        // 09:00:00 instead of adding to it.
        auto *editor = m_grid.findChild<QLineEdit *>();
        if (editor)
            editor->selectAll();
        return editor;
    }

    GridControl m_grid;
    QStringList m_events;
};

TEST_F(GridControlTest, OperationsRaiseNoEvents)
{
    m_grid.setFocus();
    // Growing to 8 rows makes rows 4 to 7 exist for the calls that follow.
    m_grid.setGridRowCount(8);
    m_grid.setTextCell(5, 0, QStringLiteral("12:00:00"));
    m_grid.setTextCell(5, 1, QStringLiteral("下课"));
    m_grid.setCheckCell(5, 3, true);
    m_grid.setRangeColour(1, 0, 7, 4, 0xFFFFFF);
    // 65280 is 0x00FF00, green in the 0x00BBGGRR form the colour test reads.
    m_grid.setRangeColour(5, 0, 5, 4, 65280);
    m_grid.placeCursor(5, 3);
    m_grid.insertGridRow(5);
    m_grid.deleteGridRow(6);
    m_grid.placeCursor(7, 0);
    m_grid.setGridRowCount(6); // drops the cursor's row
    m_grid.setColumnKind(2, Kind::CheckBox);
    m_grid.setColumnKind(2, Kind::Text);
    m_grid.setGridColumnWidth(1, 100);
    m_grid.setRangeStyle(0, 0, 6, 4, 2);
    m_grid.setRangeFlag(1, 2, 6, 2, true);
    m_grid.clearDropDownItems();
    m_grid.addDropDownItem(QStringLiteral("上课"));
    m_grid.clearGrid();
    m_grid.setTextCell(0, 0, QStringLiteral("时间"));

    // Joined with '|', so a failure lists every stray event in order.
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(u'|').toStdString();
}

TEST_F(GridControlTest, CellsReadBackTheirKindAndValue)
{
    m_grid.setCheckCell(2, 3, true);
    m_grid.setTextCell(2, 1, QStringLiteral("下课"));

    struct Case {
        int row, column;
        Kind kind;
        QVariant value;
    };
    // Row 9 is outside the four-row grid; it reads as a text cell with an empty value.
    const Case cases[] = {
        {0, 1, Kind::Text, QStringLiteral("铃声")}, // titles stay text in typed columns
        {0, 3, Kind::Text, QStringLiteral("周一")},
        {2, 0, Kind::Text, QStringLiteral("09:00:00")},
        {2, 1, Kind::DropDown, QStringLiteral("下课")},
        {2, 3, Kind::CheckBox, true},
        {2, 4, Kind::CheckBox, false}, // never written
        {3, 2, Kind::Text, QStringLiteral("默认")},
        {9, 0, Kind::Text, QString()}, // outside the grid
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.column);
        EXPECT_EQ(m_grid.cellKind(c.row, c.column), c.kind);
        EXPECT_EQ(m_grid.cellValue(c.row, c.column), c.value);
    }
    EXPECT_TRUE(m_grid.cellChecked(2, 3));
    EXPECT_EQ(m_grid.cellText(2, 1), QStringLiteral("下课"));

    // A check cell in a plain column is a cell of its own kind.
    m_grid.setCheckCell(1, 2, true);
    // setCheckCell overrides a Text column for one cell; writing text turns it back, and a text
    // cell reads as unchecked.
    EXPECT_EQ(m_grid.cellKind(1, 2), Kind::CheckBox);
    EXPECT_TRUE(m_grid.cellChecked(1, 2));
    m_grid.setTextCell(1, 2, QStringLiteral("默认"));
    EXPECT_EQ(m_grid.cellKind(1, 2), Kind::Text);
    EXPECT_FALSE(m_grid.cellChecked(1, 2));
}

TEST_F(GridControlTest, RowCountKeepsCellsAndColumnKinds)
{
    m_grid.setCheckCell(1, 3, true);
    // Growing keeps the old cells; new rows take the column kinds, with check cells false and text
    // cells empty.
    m_grid.setGridRowCount(6);
    EXPECT_EQ(m_grid.gridRowCount(), 6);
    EXPECT_EQ(m_grid.cellText(1, 0), QStringLiteral("08:00:00"));
    EXPECT_TRUE(m_grid.cellChecked(1, 3));
    EXPECT_EQ(m_grid.cellKind(5, 1), Kind::DropDown);
    EXPECT_EQ(m_grid.cellKind(5, 3), Kind::CheckBox);
    EXPECT_EQ(m_grid.cellValue(5, 4), QVariant(false));
    EXPECT_EQ(m_grid.cellText(5, 0), QString());

    // Shrinking to 2 keeps the titles and row 1 only.
    m_grid.setGridRowCount(2);
    EXPECT_EQ(m_grid.gridRowCount(), 2);
    EXPECT_EQ(m_grid.cellText(1, 0), QStringLiteral("08:00:00"));
    EXPECT_EQ(m_grid.cellText(0, 3), QStringLiteral("周一"));

    // Rows dropped and added again come back empty.
    m_grid.setGridRowCount(4);
    // Row 2 was dropped by the shrink, so its text comes back empty while its kind follows the
    // column.
    EXPECT_EQ(m_grid.cellText(2, 0), QString());
    EXPECT_EQ(m_grid.cellKind(3, 3), Kind::CheckBox);

    // A negative count is taken as zero.
    m_grid.setGridRowCount(-1);
    EXPECT_EQ(m_grid.gridRowCount(), 0);
}

TEST_F(GridControlTest, InsertAndDeleteMoveTheRowsBelow)
{
    m_grid.setCheckCell(2, 3, true);
    // Inserting at 2 pushes rows 2 and 3 down to 3 and 4 and adds a blank row 2 of the column
    // kinds, unchecked.
    m_grid.insertGridRow(2);
    ASSERT_EQ(m_grid.gridRowCount(), 5);
    EXPECT_EQ(m_grid.cellText(1, 0), QStringLiteral("08:00:00"));
    EXPECT_EQ(m_grid.cellText(2, 0), QString());
    EXPECT_EQ(m_grid.cellKind(2, 3), Kind::CheckBox);
    EXPECT_FALSE(m_grid.cellChecked(2, 3));
    EXPECT_EQ(m_grid.cellText(3, 0), QStringLiteral("09:00:00"));
    EXPECT_TRUE(m_grid.cellChecked(3, 3));
    EXPECT_EQ(m_grid.cellText(4, 0), QStringLiteral("10:00:00"));

    m_grid.insertGridRow(5); // at the row count: appended
    EXPECT_EQ(m_grid.gridRowCount(), 6);
    EXPECT_EQ(m_grid.cellKind(5, 4), Kind::CheckBox);

    // Deleting row 2 removes the blank row and brings the ticked 09:00:00 row back to row 2.
    m_grid.deleteGridRow(2);
    ASSERT_EQ(m_grid.gridRowCount(), 5);
    EXPECT_EQ(m_grid.cellText(2, 0), QStringLiteral("09:00:00"));
    EXPECT_TRUE(m_grid.cellChecked(2, 3));

    // The title row and rows outside the grid are left alone.
    for (int row : {0, -1, 5, 99})
        m_grid.deleteGridRow(row);
    // With 5 rows, inserting at 0, at -1 or at 7 (past the count) is refused; only an index equal
    // to the count appends.
    for (int row : {0, -1, 7})
        m_grid.insertGridRow(row);
    EXPECT_EQ(m_grid.gridRowCount(), 5);
    EXPECT_EQ(m_grid.cellText(0, 0), QStringLiteral("时间"));
    // The title text is also the header item's text.
    EXPECT_EQ(m_grid.horizontalHeaderItem(0)->text(), QStringLiteral("时间"));
}

TEST_F(GridControlTest, ColourRangeIgnoresRowsPastTheEnd)
{
    // A cell never coloured reads white, 0xFFFFFF.
    EXPECT_EQ(m_grid.cellColour(2, 0), 0xFFFFFFu); // never coloured
    // Rows past the last row, 3, are skipped, so this colours rows 1 to 3 in columns 0 and 1.
    m_grid.setRangeColour(1, 0, 10, 1, 0xC06000);
    m_grid.setRangeColour(2, 0, 2, 9, 255);
    m_grid.setRangeColour(7, 0, 7, 4, 65280); // the editor's row after deleting the last one

    EXPECT_EQ(m_grid.gridRowCount(), 4);
    EXPECT_EQ(m_grid.cellColour(1, 0), 0xC06000u);
    EXPECT_EQ(m_grid.cellColour(3, 1), 0xC06000u);
    EXPECT_EQ(m_grid.cellColour(2, 1), 255u);
    EXPECT_EQ(m_grid.cellColour(2, 4), 255u);
    EXPECT_EQ(m_grid.cellColour(1, 2), 0xFFFFFFu);
    // 0x00BBGGRR: 255 is red.
    EXPECT_EQ(m_grid.item(2, 0)->background().color(), QColor(255, 0, 0));
    // 0xC06000 splits into blue C0, green 60 and red 00.
    EXPECT_EQ(m_grid.item(1, 0)->background().color(), QColor(0, 0x60, 0xC0));
}

TEST_F(GridControlTest, ClearEmptiesEveryCellButKeepsKindsAndRows)
{
    m_grid.setCheckCell(1, 3, true);
    m_grid.setRangeColour(1, 0, 3, 4, 255);
    m_grid.placeCursor(2, 0);
    // Titles are cleared too and colours go back to white, while the row count and the kinds stay.
    m_grid.clearGrid();

    EXPECT_EQ(m_grid.gridRowCount(), 4);
    EXPECT_EQ(m_grid.cellText(0, 0), QString());
    EXPECT_EQ(m_grid.horizontalHeaderItem(0)->text(), QString());
    EXPECT_EQ(m_grid.cellText(1, 0), QString());
    EXPECT_EQ(m_grid.cellValue(1, 3), QVariant(false));
    EXPECT_EQ(m_grid.cellKind(1, 3), Kind::CheckBox);
    EXPECT_EQ(m_grid.cellColour(1, 0), 0xFFFFFFu);

    m_grid.setTextCell(0, 0, QStringLiteral("铃音"));
    EXPECT_EQ(m_grid.cellText(0, 0), QStringLiteral("铃音"));
    EXPECT_EQ(m_grid.horizontalHeaderItem(0)->text(), QStringLiteral("铃音"));
    // Row 0 stays hidden as a table row, so the titles show only through the header.
    EXPECT_TRUE(m_grid.isRowHidden(0));
    EXPECT_FALSE(m_grid.isRowHidden(1));
}

TEST_F(GridControlTest, CursorIsPlacedOnlyOnTimetableRows)
{
    // No cursor at the start: both row and column read -1.
    EXPECT_EQ(m_grid.cursorRow(), -1);
    EXPECT_EQ(m_grid.cursorColumn(), -1);

    // Getting the focus does not put the cursor anywhere.
    m_grid.activateWindow();
    // Even keyboard focus, with the pending events processed, leaves no cursor.
    m_grid.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(m_grid.cursorRow(), -1);

    m_grid.placeCursor(3, 1);
    EXPECT_EQ(m_grid.cursorRow(), 3);
    EXPECT_EQ(m_grid.cursorColumn(), 1);
    // Row 0 is the titles and row 4 is past the end, so both placements are ignored and the cursor
    // stays on row 3.
    m_grid.placeCursor(0, 0);
    m_grid.placeCursor(4, 0);
    EXPECT_EQ(m_grid.cursorRow(), 3);

    // Deleting every timetable row leaves no cursor, not one on the titles.
    m_grid.deleteGridRow(3);
    m_grid.deleteGridRow(2);
    m_grid.deleteGridRow(1);
    EXPECT_EQ(m_grid.cursorRow(), -1);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(GridControlTest, UserMovesTheCursor)
{
    // A click on a new cell reports exactly one cursorMoved.
    ClickCell(m_grid, 2, 0);
    EXPECT_EQ(m_events, QStringList{QStringLiteral("cursorMoved")});
    EXPECT_EQ(m_grid.cursorRow(), 2);
    EXPECT_EQ(m_grid.cursorColumn(), 0);

    m_events.clear();
    PressKey(&m_grid, Qt::Key_Down);
    EXPECT_EQ(m_events, QStringList{QStringLiteral("cursorMoved")});
    EXPECT_EQ(m_grid.cursorRow(), 3);

    // The titles are out of the cursor's reach.
    m_events.clear();
    m_grid.placeCursor(1, 0);
    // Up from row 1 would reach the titles, so the cursor stays and nothing is reported.
    PressKey(&m_grid, Qt::Key_Up);
    EXPECT_EQ(m_grid.cursorRow(), 1);
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(GridControlTest, TitleClickReportsTheColumnAndLeavesTheCursor)
{
    EXPECT_EQ(m_grid.horizontalHeaderItem(4)->text(), QStringLiteral("周二"));
    m_grid.placeCursor(2, 0);
    // headerClicked carries the column, and the click does not move the cursor.
    ClickTitle(m_grid, 4);
    EXPECT_EQ(m_events, QStringList{QStringLiteral("headerClicked 4")});
    EXPECT_EQ(m_grid.cursorRow(), 2);
    EXPECT_EQ(m_grid.cursorColumn(), 0);
}

TEST_F(GridControlTest, TypingInATextCellIsAnEdit)
{
    auto *editor = openTimeEditor();
    ASSERT_NE(editor, nullptr);
    TypeText(editor, QStringLiteral("09:30:00"));
    PressKey(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits once the key is handled

    EXPECT_EQ(m_grid.cellText(2, 0), QStringLiteral("09:30:00"));
    // One cellEdited for the changed cell and no cursorMoved, since the cursor was placed by code.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("cellEdited 2 0")});

    // Opening and leaving a cell without a change is no edit.
    m_events.clear();
    // F2 opens the editor again on the same cell, this time leaving its text unchanged.
    PressKey(&m_grid, Qt::Key_F2);
    editor = m_grid.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    PressKey(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(u'|').toStdString();
}

// An edit still open when the system acts on the grid (a button, the window
// closing) is ended as Return ends it; a drop-down list open then makes no
// choice.
TEST_F(GridControlTest, OpenEditIsEndedOnRequestAsReturnEndsIt)
{
    // With no editor open, the call does nothing.
    m_grid.commitOpenEdit();
    EXPECT_TRUE(m_events.isEmpty());

    auto *editor = openTimeEditor();
    ASSERT_NE(editor, nullptr);
    // 9:30 is kept as typed; the grid does not enforce a time format.
    TypeText(editor, QStringLiteral("9:30"));
    m_grid.commitOpenEdit();
    EXPECT_EQ(m_grid.cellText(2, 0), QStringLiteral("9:30"));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("cellEdited 2 0")});
    // indexWidget of the current cell is null once the editor is closed.
    EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr) << "the cell editor is closed";

    m_events.clear();
    // This bell text is not among the drop-down items, to show that closing the list does not
    // replace it with an item.
    m_grid.setTextCell(3, 1, QStringLiteral("下课+放音乐"));
    m_grid.placeCursor(3, 1);
    PressKey(&m_grid, Qt::Key_F2);
    ASSERT_NE(m_grid.indexWidget(m_grid.currentIndex()), nullptr);
    m_grid.commitOpenEdit();
    EXPECT_EQ(m_grid.cellText(3, 1), QStringLiteral("下课+放音乐"));
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(u'|').toStdString();
    EXPECT_EQ(m_grid.indexWidget(m_grid.currentIndex()), nullptr) << "the list is closed";
}

// The click that brings the cursor to a cell only moves it: were it taken
// for a click on the selected cell, an editor would open by itself a moment
// later, and F2 would meanwhile be refused.
TEST_F(GridControlTest, ClickThatMovesTheCursorStartsNoEdit)
{
    // After the click the cell is both current and selected, the state in which a second click
    // would begin an edit.
    ClickCell(m_grid, 2, 0);
    EXPECT_EQ(m_grid.cursorRow(), 2);
    EXPECT_TRUE(m_grid.selectionModel()->isSelected(m_grid.currentIndex()));
    m_grid.setFocus();
    // F2 opens an editor, so the click left no edit pending.
    PressKey(&m_grid, Qt::Key_F2);
    EXPECT_NE(m_grid.findChild<QLineEdit *>(), nullptr);
}

TEST_F(GridControlTest, TickingACheckCellIsAnEdit)
{
    // One click on the box both moves the cursor and ticks it, in that order.
    ClickCheckBox(m_grid, 2, 3);
    EXPECT_TRUE(m_grid.cellChecked(2, 3));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("cursorMoved"), QStringLiteral("cellEdited 2 3")}));

    m_events.clear();
    // Space on the current check cell toggles it back and reports an edit without a cursor move.
    PressKey(&m_grid, Qt::Key_Space);
    EXPECT_FALSE(m_grid.cellChecked(2, 3));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("cellEdited 2 3")});
}

TEST_F(GridControlTest, ChoosingADropDownItemFillsTheCursorCell)
{
    // A double-click on the drop-down cell opens a combo box showing the cell's current item.
    DoubleClick(m_grid.viewport(), CellCentre(m_grid, 3, 1));
    auto *box = m_grid.findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("上课"));

    m_events.clear();
    QString cellAtChoice;
    // Reads the cursor cell inside the dropDownItemChosen receiver, to show the cell already holds
    // the choice when the signal comes.
    QObject::connect(&m_grid, &GridControl::dropDownItemChosen, &m_grid, [&] {
        cellAtChoice = m_grid.cellText(m_grid.cursorRow(), m_grid.cursorColumn());
    });
    // Down moves the box from 上课 to the next item, 下课, and that counts as a choice.
    PressKey(box, Qt::Key_Down);

    EXPECT_EQ(m_grid.cellText(3, 1), QStringLiteral("下课"));
    EXPECT_EQ(cellAtChoice, QStringLiteral("下课"));
    // cellEdited comes before dropDownItemChosen.
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("cellEdited 3 1"),
                                     QStringLiteral("dropDownItemChosen 下课")}));
    EXPECT_EQ(m_grid.cellKind(3, 1), Kind::DropDown);
}

TEST_F(GridControlTest, LeavingADropDownWithoutAChoiceKeepsTheCell)
{
    // A combined bell is not among the items, and must survive a look at the list.
    m_grid.setTextCell(2, 1, QStringLiteral("下课+放音乐"));
    m_grid.placeCursor(2, 1);
    m_grid.setFocus();
    PressKey(&m_grid, Qt::Key_F2);
    auto *box = m_grid.findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    // Escape closes the list without a choice, and the click on another cell then ends the edit.
    PressKey(box, Qt::Key_Escape);
    ClickCell(m_grid, 1, 0);
    QApplication::processEvents();

    EXPECT_EQ(m_grid.cellText(2, 1), QStringLiteral("下课+放音乐"));
    // Only the click's cursor move is reported: no edit and no choice.
    EXPECT_EQ(m_events, QStringList{QStringLiteral("cursorMoved")});
}

} // namespace
