/*
 * Tests the timetable editor window, opened by EditorFixture over a timetable loaded with
 * StartRows, which appear as grid rows 1 to 5 below a title row. A test opens the editor, drives
 * it through cell clicks, title clicks, keys and the buttons, and then checks the grid, the
 * colours and the shared appState fields selectedRow, editorModified, savedBellCell and
 * checkAllColumn. Green marks the current row and red marks the weekday column chosen for "全钩".
 * editorModified turns 1 only on a real edit, so some tests reset it to 0 before the step they
 * measure. Tests that open the editor more than once delete it between openings.
 */
#include "EditorFixture.h"

#include "platform/WorkbookReader.h"
#include "support/WindowSystemInput.h"
#include "support/WindowsColours.h"

#include <QCheckBox>

namespace {

class TimetableEditorTest : public EditorFixture
{
protected:
    // The rows whose every cell has `colour`, counted from 1.
    QList<int> rowsColoured(quint32 colour) const
    {
        QList<int> rows;
        // Starts at row 1 so the title row is never counted.
        for (int row = 1; row < m_grid->gridRowCount(); ++row) {
            bool whole = true;
            for (int column = 0; column <= kLastWeekdayColumn; ++column)
                whole = whole && m_grid->cellColour(row, column) == colour;
            if (whole)
                rows.append(row);
        }
        return rows;
    }
};

// selectedRow is set to 4 before opening to show that opening resets it to 1.
TEST_F(TimetableEditorTest, OpensOverTheMainWindowWithTheLoadedTimetable)
{
    appState().selectedRow = 4;
    openEditor();
    EXPECT_EQ(m_editor->windowTitle(), QStringLiteral("数据修改"));
    EXPECT_EQ(m_editor->windowModality(), Qt::ApplicationModal);
    // The window opens at a fixed size of 815 by 496.
    EXPECT_EQ(m_editor->size(), QSize(815, 496));
    EXPECT_TRUE(m_editor->isVisible());

    ASSERT_EQ(m_grid->columnCount(), 10);
    QStringList titles;
    for (int column = 0; column < 10; ++column)
        titles.append(m_grid->cellText(0, column));
    EXPECT_EQ(titles.join(u' '), QStringLiteral("时间 铃声 曲目 周一 周二 周三 周四 周五 周六 周日"));

    // The grid shows Monday first and Sunday last: the 18:00 row, ticked
    // for Monday and Sunday only, has its ticks in the first and last column.
    EXPECT_EQ(gridRows(), StartRows());
    // Row 5 is the 18:00 row; column 3 is Monday and column 9 is Sunday.
    EXPECT_TRUE(m_grid->cellChecked(5, 3));
    EXPECT_TRUE(m_grid->cellChecked(5, 9));

    // The drop-down lists every bell name and then one extra last item for a combined bell.
    EXPECT_EQ(m_grid->dropDownItems(), appState().bellNames + QStringList{QStringLiteral("铃1+铃2……")});
    EXPECT_EQ(m_grid->cellKind(1, kBellColumn), platform::GridControl::CellKind::DropDown);
    EXPECT_EQ(m_grid->columnWidth(kBellColumn), 100);
    EXPECT_EQ(m_grid->columnWidth(kTrackColumn), 200);

    // selectedRow is 1 while cursorRow is -1: the current row is set, but no cell has the cursor
    // and no row is green.
    EXPECT_EQ(appState().selectedRow, 1);
    EXPECT_EQ(appState().editorModified, 0);
    EXPECT_EQ(rowsColoured(kWhite).size(), 5);
    EXPECT_EQ(m_grid->cursorRow(), -1);
    // The loaded timetable is the editor's to read only.
    EXPECT_EQ(appState().timetableRowCount, 5);
}

TEST_F(TimetableEditorTest, EmptyTimetableOpensWithTheTitlesAndEveryBell)
{
    // Writes an empty timetable and reloads the system, so appState holds no rows before the
    // editor opens.
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {}));
    ReloadSystem();
    openEditor();
    EXPECT_EQ(m_grid->gridRowCount(), 1);
    EXPECT_EQ(m_grid->cellText(0, 9), QStringLiteral("周日"));
    const QStringList items = m_grid->dropDownItems();
    EXPECT_EQ(items, appState().bellNames + QStringList{QStringLiteral("铃1+铃2……")});
    EXPECT_TRUE(items.contains(QStringLiteral("下课")));
    EXPECT_TRUE(items.contains(QStringLiteral("播电台")));

    // Nothing to tick, delete or colour; a new row can still be added.
    m_editor->DeleteRowButton->click();
    m_editor->CheckAllBox->click();
    EXPECT_EQ(m_grid->gridRowCount(), 1);
    m_editor->AddRowButton->click();
    EXPECT_EQ(m_grid->gridRowCount(), 2);
}

TEST_F(TimetableEditorTest, CursorMoveMakesTheRowCurrent)
{
    openEditor();
    // Making row 2 current also saves its bell text into savedBellCell.
    clickCell(2, 0);
    EXPECT_EQ(appState().selectedRow, 2);
    EXPECT_EQ(appState().savedBellCell, QStringLiteral("上课"));
    EXPECT_EQ(rowsColoured(kGreen), QList<int>{2});
    EXPECT_EQ(rowsColoured(kWhite), (QList<int>{1, 3, 4, 5}));

    // Moving with the keyboard makes the new row current just as a click does, and recolours the
    // rows.
    PressKey(m_grid, Qt::Key_Down);
    EXPECT_EQ(appState().selectedRow, 3);
    EXPECT_EQ(appState().savedBellCell, QStringLiteral("下课"));
    EXPECT_EQ(rowsColoured(kGreen), QList<int>{3});
    // Looking is no change.
    EXPECT_EQ(appState().editorModified, 0);
}

TEST_F(TimetableEditorTest, RowsWithoutATrackOfTheirOwnGetTheDefaultOnACursorMove)
{
    struct Case {
        const char *bell;
        const char *track;
        const char *expected;
    };
    // Bells that make their own sound, or that are combined with "+" after a bell name, get "默认"
    // as their track. An empty track also becomes "默认". A plain "上课" keeps the file it names.
    const Case cases[] = {
        {"放音乐", "/srv/a.mp3", "默认"},
        {"播电台", "/srv/a.mp3", "默认"},
        {"语音朗读", "/srv/a.mp3", "默认"},
        {"天气预报", "/srv/a.mp3", "默认"},
        {"下课+放音乐", "/srv/a.mp3", "默认"},
        {"上课", "", "默认"},
        // A leading "+" makes no combined bell.
        {"+放音乐", "/srv/a.mp3", "/srv/a.mp3"},
        {"上课", "/srv/a.mp3", "/srv/a.mp3"},
    };
    openEditor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bell + std::string(" / ") + c.track);
        // Row 1 is made current first, so the click on row 2 below is a move into row 2, and that
        // move applies the default.
        clickCell(1, 0);
        m_grid->setTextCell(2, kBellColumn, QString::fromUtf8(c.bell));
        m_grid->setTextCell(2, kTrackColumn, QString::fromUtf8(c.track));
        // Reset so that the check below sees only what this one cursor move changed.
        appState().editorModified = 0;
        clickCell(2, 0);
        EXPECT_EQ(m_grid->cellText(2, kTrackColumn), QString::fromUtf8(c.expected));
        // The editor is marked modified exactly when the move rewrote the track; for example, "上课"
        // with an empty track becomes "默认", which gives 1.
        EXPECT_EQ(appState().editorModified, QString::fromUtf8(c.expected) == QString::fromUtf8(c.track) ? 0 : 1);
    }
}

TEST_F(TimetableEditorTest, TrackCellOpensTheFileDialog)
{
    using platform::QuestionAnswer;
    struct Case {
        const char *name;
        QString chosen;
        QList<QuestionAnswer> answers;
        QString expected;
    };
    const QString oldTrack = QStringLiteral("/srv/铃声/课间.mp3");
    // An empty chosen name is a cancelled dialog. Only a cancel asks the question: Yes keeps the
    // old track and No sets "默认".
    const QList<Case> cases = {
        {"file chosen", QStringLiteral("/home/music/新歌.mp3"), {}, QStringLiteral("/home/music/新歌.mp3")},
        {"cancelled, Yes keeps", QString(), {QuestionAnswer::Yes}, oldTrack},
        {"cancelled, No defaults", QString(), {QuestionAnswer::No}, QStringLiteral("默认")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openEditor();
        m_questions.asked.clear();
        m_questions.answers = c.answers;
        // Sets the name the next file dialog returns, so the click below needs no real dialog.
        platform::FileDialog::setNextFileName(c.chosen);
        clickCell(3, kTrackColumn);
        EXPECT_EQ(m_grid->cellText(3, kTrackColumn), c.expected);
        EXPECT_EQ(m_questions.asked,
                  c.answers.isEmpty() ? QStringList()
                                      : QStringList{QStringLiteral("是否替换为选择的文件!!点否则转为默认状态!")});
        // Even keeping the old track counts as a change.
        EXPECT_EQ(appState().editorModified, 1);
        EXPECT_EQ(appState().selectedRow, 3);
        // Each case opens a fresh editor, so no case inherits the previous case's row 3.
        delete m_editor;
    }

    // A bell that brings its own sound keeps "默认" even after a choice.
    openEditor();
    platform::FileDialog::setNextFileName(QStringLiteral("/home/music/新歌.mp3"));
    clickCell(4, kTrackColumn);
    EXPECT_EQ(m_grid->cellText(4, kTrackColumn), QStringLiteral("默认"));
}

TEST_F(TimetableEditorTest, TitleClickMarksAWeekdayColumnForCheckAll)
{
    openEditor();
    // "时间", "铃声" and "曲目" mark nothing.
    for (int column : {0, 1, 2})
        clickTitle(column);
    // checkAllColumn 0 means no column is marked.
    EXPECT_EQ(appState().checkAllColumn, 0);
    EXPECT_EQ(rowsColoured(kWhite).size(), 5);
    // With no column marked, the box changes no tick and marks nothing modified.
    m_editor->CheckAllBox->click();
    EXPECT_EQ(appState().editorModified, 0);
    EXPECT_EQ(gridRows(), StartRows());

    clickTitle(5); // "周三"
    EXPECT_EQ(appState().checkAllColumn, 5);
    // Marking a column only colours it red; no tick changes, which the modified check below
    // confirms.
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(m_grid->cellColour(row, 5), kRed) << row;
    EXPECT_EQ(m_grid->cellColour(1, 4), kWhite);
    EXPECT_EQ(appState().editorModified, 0);

    // The box alternates: the first click above left it on, so this one clears.
    ASSERT_TRUE(m_editor->CheckAllBox->isChecked());
    // Clearing column 5 counts as an edit.
    m_editor->CheckAllBox->click();
    for (int row = 1; row <= 5; ++row)
        EXPECT_FALSE(m_grid->cellChecked(row, 5)) << row;
    EXPECT_EQ(appState().editorModified, 1);
    m_editor->CheckAllBox->click();
    for (int row = 1; row <= 5; ++row)
        EXPECT_TRUE(m_grid->cellChecked(row, 5)) << row;
    EXPECT_FALSE(m_grid->cellChecked(5, 4)); // the other columns stay

    // A cursor move ends the marking.
    clickCell(2, 0);
    appState().editorModified = 0;
    const QList<BellRow> before = gridRows();
    m_editor->CheckAllBox->click();
    EXPECT_EQ(gridRows(), before);
    EXPECT_EQ(appState().editorModified, 0);
}

TEST_F(TimetableEditorTest, InsertOnRowThreeOfFive)
{
    openEditor();
    clickCell(3, 0);
    // Inserts at the current row, 3. The old rows 3 to 5 move down to 4 to 6, making 7 rows
    // including the title row.
    m_editor->InsertRowButton->click();

    const QList<BellRow> start = StartRows();
    ASSERT_EQ(m_grid->gridRowCount(), 7);
    // A new row has no time and no bell, a "默认" track, and Monday to Friday ticked.
    EXPECT_EQ(gridRow(3), (BellRow{QString(), QString(), QStringLiteral("默认"), Flags(QStringLiteral("1111100"))}));
    EXPECT_EQ(gridRow(1), start[0]);
    EXPECT_EQ(gridRow(2), start[1]);
    EXPECT_EQ(gridRow(4), start[2]);
    EXPECT_EQ(gridRow(5), start[3]);
    EXPECT_EQ(gridRow(6), start[4]);
    EXPECT_EQ(rowsColoured(kGreen), QList<int>{3});
    EXPECT_EQ(appState().selectedRow, 3);
    EXPECT_EQ(m_grid->cursorRow(), 3);
    EXPECT_EQ(appState().editorModified, 1);

    // A title click, then "全钩": the whole Saturday column, new row included.
    clickTitle(8);
    m_editor->CheckAllBox->click();
    for (int row = 1; row <= 6; ++row)
        EXPECT_TRUE(m_grid->cellChecked(row, 8)) << row;
}

TEST_F(TimetableEditorTest, AddedRowIsTheCurrentRow)
{
    openEditor();
    clickCell(2, 0);
    // Adding always appends, whichever row is current, and makes the new row current at column 0.
    m_editor->AddRowButton->click();
    ASSERT_EQ(m_grid->gridRowCount(), 7);
    EXPECT_EQ(gridRow(6), (BellRow{QString(), QString(), QStringLiteral("默认"), Flags(QStringLiteral("1111100"))}));
    EXPECT_EQ(rowsColoured(kGreen), QList<int>{6});
    EXPECT_EQ(m_grid->cursorRow(), 6);
    EXPECT_EQ(m_grid->cursorColumn(), 0);
    EXPECT_EQ(appState().editorModified, 1);

    // "删除" right after removes the row the operator sees marked.
    m_editor->DeleteRowButton->click();
    EXPECT_EQ(gridRows(), StartRows());
}

// The operator clicks the button with the mouse, which takes the focus to
// the button, and types on: the keys go into the new row's time cell.
TEST_F(TimetableEditorTest, TypingAfterANewRowGoesIntoItsTime)
{
    struct Case {
        const char *name;
        // A pointer to member, so one loop can click either button.
        QPushButton *TimetableEditorWindow::*button;
        int newRow;
    };
    const Case cases[] = {
        {"插入", &TimetableEditorWindow::InsertRowButton, 3},
        {"添加", &TimetableEditorWindow::AddRowButton, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openEditor();
        // The cursor starts in the bell column, yet the typing below must land in the new row's
        // time cell.
        clickCell(3, kBellColumn);
        ClickWithMouse(m_editor->*c.button);
        ASSERT_EQ(m_grid->gridRowCount(), 7);
        // Return commits the typed text into the cell.
        TypeOnKeyboard(m_editor, QStringLiteral("6:40"), Qt::Key_Return);
        EXPECT_EQ(m_grid->cellText(c.newRow, kTimeColumn), QStringLiteral("6:40"));
        EXPECT_EQ(m_grid->cellText(c.newRow, kBellColumn), QString());
        delete m_editor;
    }
}

TEST_F(TimetableEditorTest, DeleteMovesTheRowsUpAndTouchesNoRowThatIsNotThere)
{
    openEditor();
    const QList<BellRow> start = StartRows();
    clickCell(2, 0);
    m_editor->DeleteRowButton->click();
    // Deleting row 2 moves rows 3 to 5 up; row 2 stays current and now holds the old row 3.
    EXPECT_EQ(gridRows(), (QList<BellRow>{start[0], start[2], start[3], start[4]}));
    EXPECT_EQ(rowsColoured(kGreen), QList<int>{2});
    EXPECT_EQ(m_grid->cursorRow(), 2);
    EXPECT_EQ(appState().editorModified, 1);

    // The last row: the current row then names no row and nothing is green.
    clickCell(4, 1);
    m_editor->DeleteRowButton->click();
    EXPECT_EQ(gridRows(), (QList<BellRow>{start[0], start[2], start[3]}));
    // selectedRow stays 4 after the delete, which is one past the three remaining rows, so no row
    // is green and no cell has the cursor.
    EXPECT_EQ(appState().selectedRow, 4);
    EXPECT_TRUE(rowsColoured(kGreen).isEmpty());
    EXPECT_EQ(m_grid->cursorRow(), -1);
    // selectedRow still points past the end, so a second delete removes nothing.
    m_editor->DeleteRowButton->click();
    EXPECT_EQ(gridRows().size(), 3);

    // No current row at all, or one far past the end: the buttons do nothing.
    for (int row : {-1, 0, 99}) {
        appState().selectedRow = row;
        m_editor->DeleteRowButton->click();
        m_editor->InsertRowButton->click();
        EXPECT_EQ(gridRows(), (QList<BellRow>{start[0], start[2], start[3]})) << row;
        EXPECT_EQ(m_grid->cellText(0, 0), QStringLiteral("时间"));
    }

    // Just past the last row, "插入" adds the new row at the end.
    appState().selectedRow = 4;
    m_editor->InsertRowButton->click();
    ASSERT_EQ(m_grid->gridRowCount(), 5);
    EXPECT_EQ(gridRow(4).track, QStringLiteral("默认"));
    EXPECT_EQ(rowsColoured(kGreen), QList<int>{4});
}

TEST_F(TimetableEditorTest, EditsMarkTheEditorModified)
{
    openEditor();
    // Typing into a time cell marks the editor modified, as a tick and a bell choice do below.
    typeInto(1, 0, QStringLiteral("7:55"));
    EXPECT_EQ(m_grid->cellText(1, 0), QStringLiteral("7:55"));
    EXPECT_EQ(appState().editorModified, 1);

    appState().editorModified = 0;
    tick(2, 8);
    EXPECT_TRUE(m_grid->cellChecked(2, 8));
    EXPECT_EQ(appState().editorModified, 1);

    appState().editorModified = 0;
    chooseBell(2, QStringLiteral("下课"));
    EXPECT_EQ(m_grid->cellText(2, kBellColumn), QStringLiteral("下课"));
    EXPECT_EQ(appState().editorModified, 1);
    // Choosing a plain bell opens no combined-bell window.
    EXPECT_EQ(combinedBellWindow(), nullptr);
}

// "导出" while a time is still being typed in a cell exports the typed time.
TEST_F(TimetableEditorTest, ExportTakesTheTimeStillBeingTyped)
{
    RecordingStarter starter;
    openEditor();
    goTo(2, kTimeColumn);
    m_grid->setFocus();
    // No Return is pressed, so the typed text is still in the open cell editor.
    TypeOnKeyboard(m_editor, QStringLiteral("8:05"));
    ASSERT_NE(openCellEditor<QLineEdit>(), nullptr) << "the cell editor is still open";

    // The export must first commit the open cell's text into the grid.
    m_editor->ExportButton->click();

    ASSERT_EQ(starter.starts.size(), 1);
    const QString opened = starter.starts[0].arguments.value(0);
    QList<QStringList> sheet;
    QString error;
    ASSERT_TRUE(platform::ReadFirstSheet(opened, 10, &sheet, &error)) << error.toStdString();
    QFile::remove(opened);
    // Six rows: the header and the five timetable rows.
    ASSERT_EQ(sheet.size(), 6);
    EXPECT_EQ(sheet[2].value(0), QStringLiteral("8:05"));
    // Row 1 was not edited, so it keeps its stored time text.
    EXPECT_EQ(sheet[1].value(0), QStringLiteral("07:50:00"));
    EXPECT_EQ(appState().editorModified, 1);
}

} // namespace
