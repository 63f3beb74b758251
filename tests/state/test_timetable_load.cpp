/*
 * Checks LoadStationList and LoadTimetable against sys.mdb in the data folder: station names and
 * URLs, bell rows sorted by their moment with only the time of day kept, the seven weekday lists,
 * and TimetableListGrid with its header row. Files are made either with WriteTimetableDatabase or
 * as raw SQL through WriteRawDatabase, using the database_password install setting. When the file
 * or its layout fails the load check, the program shows one exclamation message, writes one line
 * to standard error and ends with code 0. The data folder is then unchanged, as compared by
 * FolderSnapshot.
 */
#include "state/TimetableDatabase.h"

#include "platform/InstallSettings.h"
#include "support/DatabaseFiles.h"
#include "support/FolderSnapshot.h"
#include "support/Recorders.h"
#include "support/StandardError.h"
#include "support/SystemFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

const QString kInvalidMessage =
    QStringLiteral("对不起，你的《铃声.xls》文件不合法，请核对编辑后，再运行！！");
// The seven weekday columns, Monday first, added after the first three columns of raw tables.
const QString kWeekdayColumnsSql =
    QStringLiteral("周一 varchar,周二 varchar,周三 varchar,周四 varchar,周五 varchar,周六 varchar,"
                   "周日 varchar");

class TimetableLoadTest : public SystemFixture
{
protected:
    QString databasePath() const { return dataPath(QStringLiteral("sys.mdb")); }

    // load() runs both loaders, stations first.
    void load()
    {
        LoadStationList();
        LoadTimetable();
    }

    // Row 0 is the header row, so the result starts with the column's heading.
    QStringList gridColumn(int column) const
    {
        QStringList cells;
        for (int row = 0; row < m_window->TimetableListGrid->gridRowCount(); ++row)
            cells.append(m_window->TimetableListGrid->cellText(row, column));
        return cells;
    }

    RecordingMessageBox m_messages;
};

TEST_F(TimetableLoadTest, RowsLoadOrderedByTheirMomentWithTheTimeOfDayKept)
{
    // Weekdays are given in column order, Monday first: 周一 是, 周二 to 周五 否, 周六 "是 " with a trailing
    // blank, and 周日 是.
    BellRow sundayAndMonday{QStringLiteral("8:00:00"), QStringLiteral("第一节")};
    sundayAndMonday.weekdays = {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("否"),
                                QStringLiteral("否"), QStringLiteral("否"), QStringLiteral("是 "),
                                QStringLiteral("是")};
    BellRow withTrack{QStringLiteral("13:30"), QStringLiteral("上课+放音乐"),
                      QStringLiteral("/music/校歌.mp3")};
    // Rows are written unsorted, and one of them carries a date.
    ASSERT_TRUE(WriteTimetableDatabase(
        appState().dataDir,
        {{QStringLiteral("10:00:00"), QStringLiteral("第二节")},
         {QStringLiteral("2024-01-05 07:00:00"), QStringLiteral("带日期")},
         sundayAndMonday, withTrack},
        {{QStringLiteral("电台一"), QStringLiteral("http://a.invalid/1")},
         {QStringLiteral("电台二"), QStringLiteral("http://a.invalid/2")}}));
    // Taken before the load to show that loading writes nothing to the folder.
    const FolderSnapshot before = Snapshot(appState().dataDir);

    load();

    const AppState &s = appState();
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_EQ(s.stationNames, QStringList({QStringLiteral("电台一"), QStringLiteral("电台二")}));
    EXPECT_EQ(s.stationUrls,
              QStringList({QStringLiteral("http://a.invalid/1"), QStringLiteral("http://a.invalid/2")}));

    // A time of day alone lies before any dated moment, so the dated row
    // comes last, with its date dropped.
    EXPECT_EQ(s.timetableRowCount, 4);
    // Times come out as HH:MM:SS, so "8:00:00" becomes "08:00:00" and "13:30" becomes "13:30:00".
    EXPECT_EQ(s.timetableTimes, QStringList({QStringLiteral("08:00:00"), QStringLiteral("10:00:00"),
                                             QStringLiteral("13:30:00"), QStringLiteral("07:00:00")}));
    EXPECT_EQ(s.timetableBells, QStringList({QStringLiteral("第一节"), QStringLiteral("第二节"),
                                             QStringLiteral("上课+放音乐"), QStringLiteral("带日期")}));
    EXPECT_EQ(s.timetableTracks.value(2), QStringLiteral("/music/校歌.mp3"));
    // The first row, written without a track, holds 默认.
    EXPECT_EQ(s.timetableTracks.value(0), QStringLiteral("默认"));

    // WeekdayNumber 1 is Sunday ... 7 Saturday; texts are kept as stored.
    const QStringList firstRow = {QString(), QStringLiteral("是"), QStringLiteral("是"),
                                  QStringLiteral("否"), QStringLiteral("否"), QStringLiteral("否"),
                                  QStringLiteral("否"), QStringLiteral("是 ")};
    for (int w = 1; w <= 7; ++w) {
        EXPECT_EQ(s.timetableWeekdays[w].value(0), firstRow[w]) << "weekday " << w;
        // Each weekday list has one entry per row, four here.
        EXPECT_EQ(s.timetableWeekdays[w].size(), 4);
    }

    EXPECT_EQ(gridColumn(0), QStringList({QStringLiteral("铃音"), QStringLiteral("第一节"),
                                          QStringLiteral("第二节"), QStringLiteral("上课+放音乐"),
                                          QStringLiteral("带日期")}));
    EXPECT_EQ(gridColumn(1), QStringList({QStringLiteral("播放时间"), QStringLiteral("08:00:00"),
                                          QStringLiteral("10:00:00"), QStringLiteral("13:30:00"),
                                          QStringLiteral("07:00:00")}));
    EXPECT_TRUE(Snapshot(appState().dataDir) == before) << "loading never writes the file";
}

// Times here are varchar text, not datetime. The date and blank are dropped from "2024/1/5
// 7:00:00", "7:30:00" stays unpadded, and "上午 8:00 整" stays whole despite its blanks. The NULL
// time reads as an empty string and comes first.
TEST_F(TimetableLoadTest, TimeTextKeepsTheTimeOnlyWhenItIsDateBlankTime)
{
    // Texts stored as they are, in a file made elsewhere.
    const QString create = QStringLiteral("CREATE TABLE 铃声(时间 varchar,铃声 varchar,曲目 varchar,")
                           + kWeekdayColumnsSql + u')';
    QStringList statements = {create, QStringLiteral("CREATE TABLE 电台(电台 varchar,地址 varchar)")};
    // Only the time column is filled; every other column is NULL.
    for (const char *time : {"'2024/1/5 7:00:00'", "'7:30:00'", "'上午 8:00 整'", "NULL"})
        statements.append(QStringLiteral("INSERT INTO 铃声(时间) VALUES (%1)").arg(QString::fromUtf8(time)));
    ASSERT_TRUE(WriteRawDatabase(databasePath(), TestDatabasePassword(), statements));

    load();

    EXPECT_EQ(appState().timetableTimes,
              QStringList({QString(), QStringLiteral("7:00:00"), QStringLiteral("7:30:00"),
                           QStringLiteral("上午 8:00 整")}));
}

TEST_F(TimetableLoadTest, EmptyTablesGiveEmptyListsAndTheHeaderRowOnly)
{
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {}));
    AppState &s = appState();
    // Stale state and a five-row grid, to show that loading an empty file clears them.
    s.stationNames = {QStringLiteral("旧")};
    s.timetableTimes = {QStringLiteral("8:00")};
    s.timetableWeekdays[2] = {QStringLiteral("是")};
    s.timetableRowCount = 1;
    m_window->TimetableListGrid->setGridRowCount(5);

    load();

    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_TRUE(s.stationNames.isEmpty());
    EXPECT_TRUE(s.stationUrls.isEmpty());
    EXPECT_EQ(s.timetableRowCount, 0);
    EXPECT_TRUE(s.timetableTimes.isEmpty());
    EXPECT_TRUE(s.timetableBells.isEmpty());
    EXPECT_TRUE(s.timetableTracks.isEmpty());
    for (int w = 1; w <= 7; ++w)
        EXPECT_TRUE(s.timetableWeekdays[w].isEmpty());
    // Only the header row is left in the grid.
    EXPECT_EQ(gridColumn(0), QStringList({QStringLiteral("铃音")}));
    EXPECT_EQ(gridColumn(1), QStringList({QStringLiteral("播放时间")}));
}

// Each of these fails the load check: the message, then the end of the
// program with exit code 0, and the data folder exactly as it was. Standard
// error gets one line naming the file and why, without the password.
TEST_F(TimetableLoadTest, LoadCheckEndsTheProgramAndChangesNoFile)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        QString reason;
    };
    // One reason shared by a wrong password, a non-database file and an empty file.
    const QString notOpened = QStringLiteral(
        "the database_password does not open it: a wrong password, or the file is not a database");
    const QString station = QStringLiteral("CREATE TABLE 电台(电台 varchar,地址 varchar)");
    // Builds a 铃声 table whose leading columns vary, the station table, and one bell row.
    const auto table = [&](const QString &firstColumns) {
        return QStringList{
            QStringLiteral("CREATE TABLE 铃声(%1,%2)").arg(firstColumns, kWeekdayColumnsSql), station,
            QStringLiteral("INSERT INTO 铃声(时间,铃声,曲目) VALUES ('1899-12-30 08:00:00','上课','默认')")};
    };
    const Case cases[] = {
        {"bell column first",
         [&] {
             ASSERT_TRUE(WriteRawDatabase(databasePath(), TestDatabasePassword(),
                                          table(QStringLiteral("铃声 varchar,时间 datetime,曲目 varchar"))));
         },
         QStringLiteral("column 1 of table 铃声 must be 时间, not 铃声")},
        {"track column fourth",
         [&] {
             // 周一 stands where 曲目 must be third.
             ASSERT_TRUE(WriteRawDatabase(
                 databasePath(), TestDatabasePassword(),
                 {QStringLiteral("CREATE TABLE 铃声(时间 datetime,铃声 varchar,周一 varchar,曲目 "
                                 "varchar,周二 varchar,周三 varchar,周四 varchar,周五 varchar,周六 "
                                 "varchar,周日 varchar)"),
                  station}));
         },
         QStringLiteral("column 3 of table 铃声 must be 曲目, not 周一")},
        {"no timetable table",
         [&] { ASSERT_TRUE(WriteRawDatabase(databasePath(), TestDatabasePassword(), {station})); },
         QStringLiteral("its table 铃声 cannot be read (no such table: 铃声)")},
        {"wrong password",
         [&] {
             // Written with the test password, then the setting changes so it no longer opens the
             // file.
             ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                                {{QStringLiteral("8:00"), QStringLiteral("上课")}}));
             platform::WriteInstallSetting(QStringLiteral("database_password"),
                                           QStringLiteral("7654321"));
         },
         notOpened},
        {"no password set",
         [&] {
             ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                                {{QStringLiteral("8:00"), QStringLiteral("上课")}}));
             // With an empty password, the reason names the install settings file to edit.
             platform::WriteInstallSetting(QStringLiteral("database_password"), QString());
         },
         QStringLiteral("no database_password is set; put database_password=<its 7 digits> in "
                        "section [vemra] of ")
             + platform::InstallSettingsPath()},
        {"missing file", [] {}, QStringLiteral("the file does not exist")},
        {"not a database",
         [&] {
             QFile file(databasePath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("Standard Jet DB, or anything else that is not SQLite\n").repeated(64));
         },
         notOpened},
        {"empty file", [&] { QFile(databasePath()).open(QIODevice::WriteOnly); }, notOpened},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no database and the test password restored, since earlier cases
        // change both.
        QFile::remove(databasePath());
        platform::WriteInstallSetting(QStringLiteral("database_password"), QStringLiteral("2468135"));
        c.prepare();
        // Taken after prepare, so only the load's own effect is compared.
        const FolderSnapshot before = Snapshot(appState().dataDir);
        m_messages.shown.clear();

        // While this is in scope, the program's exit arrives as a ProgramEnded carrying the code;
        // -1 stays if the load does not end the program.
        RecordingExit exit;
        int code = -1;
        QString error;
        {
            // Capture is limited to the load, and the text is taken before the capture ends.
            CapturedStandardError captured;
            try {
                load();
            } catch (const ProgramEnded &ended) {
                code = ended.code;
            }
            error = QString::fromUtf8(captured.text());
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(error.toStdString(), QStringLiteral("vemra: cannot load the timetable from %1: %2\n")
                                           .arg(databasePath(), c.reason)
                                           .toStdString());
        // Neither password may appear in the error line.
        EXPECT_FALSE(error.contains(QStringLiteral("2468135")) || error.contains(QStringLiteral("7654321")));
        ASSERT_EQ(m_messages.shown.size(), 1);
        EXPECT_EQ(m_messages.shown[0].text, kInvalidMessage);
        EXPECT_EQ(m_messages.shown[0].icon, platform::MessageIcon::Exclamation);
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
    }
}

} // namespace
