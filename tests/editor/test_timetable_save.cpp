#include "EditorFixture.h"

#include "editor/TimetableStore.h"
#include "platform/Database.h"
#include "state/TimetableDatabase.h"
#include "support/FileSizeLimit.h"
#include "support/FolderSnapshot.h"

#include "support/WindowSystemInput.h"

#include <QCheckBox>
#include <QFileInfo>

#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

using platform::QuestionAnswer;

const QString kSaveQuestion = QStringLiteral("是否确定修改!!!");

class TimetableSaveTest : public EditorFixture
{
protected:
    // Closes the editor as the operator does, with "保存".
    void closeEditor() { m_editor->EditorSaveButton->click(); }

    bool editorOpen() const { return timetableEditorWindow() && m_editor->isVisible(); }

    // A text that only a reload puts back.
    void markLoadedTimetable() { appState().timetableBells[0] = QStringLiteral("未重新加载"); }
    bool reloaded() const { return appState().timetableBells.value(0) != QStringLiteral("未重新加载"); }

    // The main timetable view as the operator reads it: bell and time.
    QStringList mainView() const
    {
        QStringList rows;
        const platform::GridControl *grid = m_window->TimetableListGrid;
        for (int row = 1; row < grid->gridRowCount(); ++row)
            rows.append(grid->cellText(row, 0) + u' ' + grid->cellText(row, 1));
        return rows;
    }

    QByteArray databaseBytes() const
    {
        QFile file(dataPath(QStringLiteral("sys.mdb")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(TimetableSaveTest, SavedGridReplacesTheTableAndTheMainViewShowsIt)
{
    openEditor();
    // Row 1 gets a typed time, row 2 only Monday and Sunday, row 4 an empty
    // track; a new row is added at the end and left out of time order.
    typeInto(1, 0, QStringLiteral("7:45"));
    for (int column : {4, 5, 6, 7})
        tick(2, column);
    tick(2, 9);
    m_grid->setTextCell(4, kTrackColumn, QString());
    m_editor->AddRowButton->click();
    typeInto(6, 0, QStringLiteral("06:30:00"));
    chooseBell(6, QStringLiteral("预备"));

    m_questions.answers = {QuestionAnswer::Ok};
    closeEditor();
    settle();

    EXPECT_EQ(m_questions.asked, QStringList{kSaveQuestion});
    EXPECT_TRUE(m_messages.shown.isEmpty()) << m_messages.shown.value(0).text.toStdString();
    EXPECT_EQ(timetableEditorWindow(), nullptr);

    QList<BellRow> expected = StartRows();
    expected[0].time = QStringLiteral("07:45:00");
    expected[1].weekdays = Flags(QStringLiteral("1000001"));
    expected[3].track = QStringLiteral("默认");
    expected.append({QStringLiteral("06:30:00"), QStringLiteral("预备"), QStringLiteral("默认"),
                     Flags(QStringLiteral("1111100"))});
    EXPECT_EQ(ReadBellRows(appState().dataDir), expected);

    // The reload shows the saved table in time order.
    EXPECT_EQ(appState().timetableRowCount, 6);
    EXPECT_EQ(mainView(), (QStringList{QStringLiteral("预备 06:30:00"), QStringLiteral("预备 07:45:00"),
                                       QStringLiteral("上课 08:00:00"), QStringLiteral("下课 08:45:00"),
                                       QStringLiteral("放音乐 12:00:00"), QStringLiteral("上课 18:00:00")}));
    EXPECT_EQ(appState().timetableWeekdays[1].value(2), kYes); // 08:00, Sunday
    EXPECT_EQ(appState().timetableWeekdays[3].value(2), kNo);  // 08:00, Tuesday
}

TEST_F(TimetableSaveTest, CancelReloadsAndLeavesTheFileByteForByte)
{
    const FolderSnapshot before = Snapshot(appState().dataDir);
    openEditor();
    clickCell(2, 0);
    m_editor->DeleteRowButton->click();
    markLoadedTimetable();

    m_questions.answers = {QuestionAnswer::Cancel};
    closeEditor();
    settle();

    EXPECT_EQ(m_questions.asked, QStringList{kSaveQuestion});
    EXPECT_EQ(timetableEditorWindow(), nullptr);
    EXPECT_TRUE(reloaded());
    EXPECT_EQ(appState().timetableRowCount, 5);
    EXPECT_EQ(Snapshot(appState().dataDir), before);
}

TEST_F(TimetableSaveTest, UnchangedEditorClosesWithoutAQuestion)
{
    const QByteArray before = databaseBytes();
    openEditor();
    clickCell(3, 0);
    clickTitle(4);
    markLoadedTimetable();
    // The window's close box closes it the same way as "保存".
    m_editor->close();
    settle();

    EXPECT_TRUE(m_questions.asked.isEmpty());
    EXPECT_EQ(timetableEditorWindow(), nullptr);
    EXPECT_FALSE(reloaded());
    EXPECT_EQ(databaseBytes(), before);
}

TEST_F(TimetableSaveTest, TitleRowAloneSavesAnEmptyTable)
{
    openEditor();
    for (int i = 0; i < 5; ++i)
        m_editor->DeleteRowButton->click();
    ASSERT_EQ(m_grid->gridRowCount(), 1);

    m_questions.answers = {QuestionAnswer::Ok};
    closeEditor();
    settle();

    EXPECT_EQ(timetableEditorWindow(), nullptr);
    EXPECT_TRUE(ReadBellRows(appState().dataDir).isEmpty());
    EXPECT_EQ(appState().timetableRowCount, 0);
    EXPECT_TRUE(appState().timetableTimes.isEmpty());
    EXPECT_EQ(m_window->TimetableListGrid->gridRowCount(), 1);
    // The table is there, empty: the load took it without ending the program.
    platform::DbConnection connection;
    ASSERT_TRUE(connection.open(TimetableDatabasePath(), DatabasePassword()));
    platform::RecordSet set;
    set.attach(connection);
    EXPECT_TRUE(set.open(QStringLiteral("select * from 铃声")));
}

// A row that could never ring as meant: a time that is no time of day, or a
// new row left without a bell (it would switch the amplifier on and play
// nothing).
TEST_F(TimetableSaveTest, RowThatCannotRingIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *name;
        std::function<void()> edit;
        QString refusal; // in the message
    };
    const auto typedTime = [this](const QString &typed) { return [this, typed] { typeInto(3, 0, typed); }; };
    const QList<Case> cases = {
        {"25:00", typedTime(QStringLiteral("25:00")), QStringLiteral("第3行的时间“25:00”")},
        {"abc", typedTime(QStringLiteral("abc")), QStringLiteral("第3行的时间“abc”")},
        {"8:60", typedTime(QStringLiteral("8:60")), QStringLiteral("第3行的时间“8:60”")},
        {"no time", typedTime(QString()), QStringLiteral("第3行没有时间")},
        {"added row without a bell",
         [this] {
             m_editor->AddRowButton->click();
             typeInto(6, 0, QStringLiteral("9:30"));
         },
         QStringLiteral("第6行没有铃声")},
        {"inserted row without a bell",
         [this] {
             clickCell(2, 0);
             m_editor->InsertRowButton->click();
             typeInto(2, 0, QStringLiteral("7:55"));
         },
         QStringLiteral("第2行没有铃声")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FolderSnapshot before = Snapshot(appState().dataDir);
        openEditor();
        c.edit();
        const QList<BellRow> rows = gridRows();
        m_messages.shown.clear();
        markLoadedTimetable();

        m_questions.answers = {QuestionAnswer::Ok};
        closeEditor();
        settle();

        ASSERT_EQ(m_messages.shown.size(), 1);
        const QString message = m_messages.shown[0].text;
        EXPECT_TRUE(message.contains(c.refusal)) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("没有保存"))) << message.toStdString();
        EXPECT_TRUE(editorOpen());
        EXPECT_FALSE(reloaded());
        EXPECT_EQ(Snapshot(appState().dataDir), before);
        EXPECT_EQ(gridRows(), rows);
        EXPECT_EQ(appState().editorModified, 1);

        // The operator may still throw the changes away.
        m_questions.answers = {QuestionAnswer::Cancel};
        closeEditor();
        settle();
        EXPECT_EQ(timetableEditorWindow(), nullptr);
    }
}

// A time still being typed when the operator clicks the window's close box
// is a change like one ended with Return: the question is asked and OK
// stores it.
TEST_F(TimetableSaveTest, TimeStillBeingTypedAtTheCloseBoxIsAskedAboutAndSaved)
{
    openEditor();
    goTo(2, kTimeColumn);
    m_grid->setFocus();
    TypeOnKeyboard(m_editor, QStringLiteral("8:05"));
    ASSERT_NE(openCellEditor<QLineEdit>(), nullptr) << "the cell editor is still open";
    ASSERT_EQ(appState().editorModified, 0);

    m_questions.answers = {QuestionAnswer::Ok};
    ClickCloseBox(m_editor);
    settle();

    EXPECT_EQ(m_questions.asked, QStringList{kSaveQuestion});
    EXPECT_EQ(timetableEditorWindow(), nullptr);
    QList<BellRow> expected = StartRows();
    expected[1].time = QStringLiteral("08:05:00");
    EXPECT_EQ(ReadBellRows(appState().dataDir), expected);
    EXPECT_EQ(appState().timetableTimes.value(1), QStringLiteral("08:05:00"));
}

// Another program holding the file open for reading makes the final write
// of the save fail after the old table was dropped and the new one filled.
TEST_F(TimetableSaveTest, FailedWriteKeepsTheOldTimetableAndTheEditor)
{
    openEditor();
    clickCell(1, 0);
    m_editor->DeleteRowButton->click();
    const QList<BellRow> edited = gridRows();
    markLoadedTimetable();

    platform::DbConnection reader;
    ASSERT_TRUE(reader.open(TimetableDatabasePath(), DatabasePassword()));
    ASSERT_TRUE(reader.execute(QStringLiteral("BEGIN; SELECT count(*) FROM 铃声")));

    m_questions.answers = {QuestionAnswer::Ok};
    closeEditor();
    settle();

    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_TRUE(m_messages.shown[0].text.contains(QStringLiteral("原来的时间表仍然有效")))
        << m_messages.shown[0].text.toStdString();
    EXPECT_TRUE(editorOpen());
    EXPECT_FALSE(reloaded());
    ASSERT_TRUE(reader.rollback());
    reader.close();
    EXPECT_EQ(ReadBellRows(appState().dataDir), StartRows());

    // Once the file is free the same grid saves.
    m_questions.answers = {QuestionAnswer::Ok};
    closeEditor();
    settle();
    EXPECT_EQ(timetableEditorWindow(), nullptr);
    EXPECT_EQ(ReadBellRows(appState().dataDir), edited);
    EXPECT_EQ(appState().timetableRowCount, 4);
}

// The disk fills while the new rows are written: the old table was dropped
// and rows were already written into the file (more than the page cache
// holds) when a write fails. The old timetable comes back whole.
TEST_F(TimetableSaveTest, ReplacementRefusedHalfWayLeavesTheOldTable)
{
    const qint64 size = QFileInfo(TimetableDatabasePath()).size();
    ASSERT_GT(size, 0);
    ASSERT_LT(size, 256 * 1024);
    // Rows of 300 kB each, 4.8 MB in all, more than the page cache holds:
    // rows go into the file before the last one is written, and past the
    // limit.
    const TimetableRecord big{QStringLiteral("9:00"), QString(100'000, u'铃'), QStringLiteral("默认"), {}};
    const QList<TimetableRecord> records(16, big);

    QString error;
    bool replaced = true;
    {
        FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(full.isSet());
        replaced = ReplaceTimetable(records, &error);
    }
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(DatabasePassword()));

    EXPECT_EQ(ReadBellRows(appState().dataDir), StartRows());
    ReloadSystem();
    EXPECT_EQ(appState().timetableRowCount, 5);
    EXPECT_EQ(appState().timetableBells.value(1), QStringLiteral("上课"));
}

} // namespace

// The save takes a time with ASCII blanks around it, and no other blank: the
// bell clock, which takes off any blank, reads every time the save lets pass.
TEST(TimeOfDayText, SaveLetsAsciiBlanksAloneStandAroundATime)
{
    const struct {
        const char16_t *text;
        bool isTime;
    } cases[] = {
        {u"8:00", true},          {u" 8:00:00 ", true},     {u"\t8:00\r\n", true},
        {u"\v\f8:00", true},      {u"", false},             {u"   ", false},
        {u"\u30008:00", false},   {u"8:00\u00A0", false},   {u"8 :00", false},
        {u"25:00", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(IsTimeOfDayText(text), c.isTime);
    }
}
