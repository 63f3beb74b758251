/*
 * Tests the timetable workbook export against a grid that the fixture builds the way the editor
 * lays it out: a title row whose columns 3 to 9 are tick boxes, plus rows that addRow appends.
 * Each test writes the grid with WriteTimetableWorkbook or ExportTimetable, reads the first sheet
 * of the file back through readBack, and compares it cell by cell. The first test also imports the
 * written file into an emptied database, so export and import are checked as a round trip. In the
 * sheet a tick becomes kYes or kNo, and the header row is kSheetHeader rather than a copy of the
 * grid's title row.
 */
#include "editor/TimetableExport.h"

#include "platform/GridControl.h"
#include "platform/InstallSettings.h"
#include "platform/WorkbookReader.h"
#include "platform/WorkbookWriter.h"
#include "support/DatabaseFiles.h"
#include "support/Recorders.h"
#include "support/SystemFixture.h"
#include "support/Workbooks.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Sheet text for a ticked day; kNo below is the text for an unticked or never-set day.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// The header the export writes. Its last title is "周七", not the grid's "周日", so the export cannot
// be copying grid row 0 into the sheet.
const QStringList kSheetHeader = {QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"),
                                  QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                  QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                  QStringLiteral("周七")};

class ExportTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // The editor grid as the editor lays it out: texts in columns 0-2,
        // ticks for Monday .. Saturday, Sunday in columns 3-9.
        m_grid.setGridRowCount(1);
        const QStringList titles = {QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"),
                                    QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                    QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                    QStringLiteral("周日")};
        // Ten columns, one for each title; the loop then marks columns 3 and up as tick boxes, so
        // setCheckCell works on them in addRow.
        m_grid.setColumnCount(int(titles.size()));
        for (int column = 0; column < titles.size(); ++column) {
            m_grid.setTextCell(0, column, titles[column]);
            if (column >= 3)
                m_grid.setColumnKind(column, platform::GridControl::CellKind::CheckBox);
        }
    }

    // Appends one row after the current last row, whose index is the old row count. ticks[d] goes
    // to column 3 + d, so d = 0 is Monday and d = 6 is Sunday. A shorter list leaves the remaining
    // days unset.
    void addRow(const QString &time, const QString &bell, const QString &track, const QList<bool> &ticks)
    {
        const int row = m_grid.gridRowCount();
        m_grid.setGridRowCount(row + 1);
        m_grid.setTextCell(row, 0, time);
        m_grid.setTextCell(row, 1, bell);
        m_grid.setTextCell(row, 2, track);
        for (int day = 0; day < ticks.size(); ++day)
            m_grid.setCheckCell(row, 3 + day, ticks[day]);
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
    // returns a value. A failed read returns an empty list, so the caller's comparison fails as
    // well.
    QList<QStringList> readBack(const QString &path) const
    {
        QList<QStringList> rows;
        QString error;
        EXPECT_TRUE(platform::ReadFirstSheet(path, 20, &rows, &error)) << error.toStdString();
        return rows;
    }

    platform::GridControl m_grid;
};

TEST_F(ExportTest, ThreeRowsFillSheetRowsOneToFourAndLoadBack)
{
    addRow(QStringLiteral("08:00:00"), QStringLiteral("预备"), QStringLiteral("默认"),
           {true, true, true, true, true, false, false});
    addRow(QStringLiteral("10:30:00"), QStringLiteral("上课+放音乐"), QStringLiteral("/srv/音乐/校歌.mp3"),
           {false, false, false, false, false, true, true});
    addRow(QStringLiteral("13:05:00"), QStringLiteral("天气预报"), QStringLiteral("默认"),
           {false, true, false, false, false, false, false});
    const QString path = dataPath(QStringLiteral("导出.xlsx"));

    QString error;
    ASSERT_TRUE(WriteTimetableWorkbook(m_grid, path, &error)) << error.toStdString();

    // The second row's ticks {F,F,F,F,F,T,T} come out as five kNo followed by kYes for Saturday
    // and kYes for Sunday.
    const QList<QStringList> expected = {
        kSheetHeader,
        {QStringLiteral("08:00:00"), QStringLiteral("预备"), QStringLiteral("默认"), kYes, kYes, kYes, kYes,
         kYes, kNo, kNo},
        {QStringLiteral("10:30:00"), QStringLiteral("上课+放音乐"), QStringLiteral("/srv/音乐/校歌.mp3"), kNo,
         kNo, kNo, kNo, kNo, kYes, kYes},
        {QStringLiteral("13:05:00"), QStringLiteral("天气预报"), QStringLiteral("默认"), kNo, kYes, kNo, kNo,
         kNo, kNo, kNo},
    };
    EXPECT_EQ(readBack(path), expected);

    // What the export writes, the import takes back unchanged.
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {}));
    ASSERT_TRUE(ImportWorkbookAndWait(path, &error)) << error.toStdString();
    // The first and third rows give no weekdays, and the first also gives no track. The test
    // expects BellRow's defaults to equal what the import makes of "默认" and of the
    // Monday-to-Friday ticks.
    BellRow second{QStringLiteral("10:30:00"), QStringLiteral("上课+放音乐"),
                   QStringLiteral("/srv/音乐/校歌.mp3")};
    second.weekdays = {kNo, kNo, kNo, kNo, kNo, kYes, kYes};
    BellRow third{QStringLiteral("13:05:00"), QStringLiteral("天气预报")};
    third.weekdays = {kNo, kYes, kNo, kNo, kNo, kNo, kNo};
    EXPECT_EQ(ReadBellRows(appState().dataDir),
              (QList<BellRow>{{QStringLiteral("08:00:00"), QStringLiteral("预备")}, second, third}));
}

// Before any row is added the grid holds only its title row, so the sheet holds only the header.
TEST_F(ExportTest, UnsavedRowAndHeaderOnlyGrid)
{
    const QString path = dataPath(QStringLiteral("导出.xlsx"));
    QString error;
    ASSERT_TRUE(WriteTimetableWorkbook(m_grid, path, &error)) << error.toStdString();
    EXPECT_EQ(readBack(path), QList<QStringList>{kSheetHeader});

    // A row added in the editor whose time and ticks were never set.
    m_grid.setGridRowCount(2);
    // Only the bell cell is set. The unset time and track come out as empty strings, and every
    // unset tick comes out as kNo.
    m_grid.setTextCell(1, 1, QStringLiteral("上课"));
    ASSERT_TRUE(WriteTimetableWorkbook(m_grid, path, &error)) << error.toStdString();
    EXPECT_EQ(readBack(path), (QList<QStringList>{kSheetHeader,
                                                  {QString(), QStringLiteral("上课"), QString(), kNo, kNo,
                                                   kNo, kNo, kNo, kNo, kNo}}));
}

TEST_F(ExportTest, ExportOpensTheWorkbookInTheSpreadsheetProgram)
{
    addRow(QStringLiteral("08:00:00"), QStringLiteral("预备"), QStringLiteral("默认"),
           {true, false, false, false, false, false, true});
    // Captures program starts so the test can inspect them; it reads back what ExportTimetable
    // asked to start.
    RecordingStarter starter;
    platform::WriteInstallSetting(QStringLiteral("spreadsheet_program"), QStringLiteral("localc --norestore"));

    // Writes the grid to a file of its own choosing and starts the configured program on it. The
    // setting's first word is the program, the rest become leading arguments, and the file path is
    // appended last.
    ExportTimetable(m_grid);

    ASSERT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(starter.starts[0].program, QStringLiteral("localc"));
    const QStringList arguments = starter.starts[0].arguments;
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], QStringLiteral("--norestore"));
    const QString path = arguments[1];
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(readBack(path).value(1).value(1), QStringLiteral("预备"));
    // Column 9 is Sunday, which was ticked, so the cell reads kYes.
    EXPECT_EQ(readBack(path).value(1).value(9), kYes);
    // The export leaves its file behind, so the test deletes it.
    QFile::remove(path);

    // Nothing in the grid changes.
    EXPECT_EQ(m_grid.gridRowCount(), 2);
    EXPECT_TRUE(m_grid.cellChecked(1, 3));
}

} // namespace
