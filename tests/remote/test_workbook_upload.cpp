// An uploaded workbook, read by the real import, becomes the timetable.

#include "RemoteFixture.h"
#include "platform/WorkbookWriter.h"
#include "remote/ContentListeners.h"
#include "state/MainWindow.h"
#include "support/FolderSnapshot.h"
#include "support/Workbooks.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QStringList kHeader = {
    QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"), QStringLiteral("周一"),
    QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"),
    QStringLiteral("周六"), QStringLiteral("周七"),
};

QList<QStringList> ThreeRows(const QString &firstTime)
{
    const QString y = QStringLiteral("是"), n = QStringLiteral("否");
    return {
        kHeader,
        {firstTime, QStringLiteral("上课"), QStringLiteral("默认"), y, y, y, y, y, n, n},
        {QStringLiteral("08:45:00"), QStringLiteral("下课"), QString(), y, n, n, n, n, n, y},
        {QStringLiteral("09:00:00"), QStringLiteral("上课+下课"), QStringLiteral("默认"), n, n, n, n, n, y, y},
    };
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WorkbookUploadTest : public RemoteFixture
{
protected:
    void upload(const QByteArray &bytes)
    {
        RemoteClient client(ReplaceFileServer());
        ASSERT_TRUE(client.connected());
        for (qsizetype at = 0; at < bytes.size(); at += 700) {
            client.send(bytes.mid(at, 700));
            QCoreApplication::processEvents();
        }
        const int before = m_handled.value(ReplaceFileServer());
        client.socket().disconnectFromHost();
        ASSERT_TRUE(WaitUntil([&] { return m_handled.value(ReplaceFileServer()) > before; }));
    }

    void expectThreeRowsLoaded()
    {
        const AppState &s = appState();
        ASSERT_EQ(s.timetableRowCount, 3);
        EXPECT_EQ(s.timetableTimes, (QStringList{QStringLiteral("08:00:00"), QStringLiteral("08:45:00"),
                                                 QStringLiteral("09:00:00")}));
        EXPECT_EQ(s.timetableBells[2], QStringLiteral("上课+下课"));
        EXPECT_EQ(s.timetableTracks[1], QStringLiteral("默认"));
        // Row 2 rings on Monday (2) and Sunday (1) only.
        EXPECT_EQ(s.timetableWeekdays[2][1], QStringLiteral("是"));
        EXPECT_EQ(s.timetableWeekdays[1][1], QStringLiteral("是"));
        EXPECT_EQ(s.timetableWeekdays[3][1], QStringLiteral("否"));
        // The main view shows them.
        EXPECT_EQ(m_window->TimetableListGrid->gridRowCount(), 4);
        EXPECT_EQ(m_window->TimetableListGrid->cellText(3, 0), QStringLiteral("上课+下课"));
        EXPECT_EQ(m_window->TimetableListGrid->cellText(2, 1), QStringLiteral("08:45:00"));
    }
};

} // namespace

TEST_F(WorkbookUploadTest, XlsAndXlsxWorkbooksOfThreeRowsBecomeTheTimetable)
{
    const QString xlsx = m_dir.filePath(QStringLiteral("upload.xlsx"));
    ASSERT_TRUE(platform::WriteWorkbook(xlsx, ThreeRows(QStringLiteral("08:00:00")), nullptr));
    upload(FileBytes(xlsx));
    expectThreeRowsLoaded();

    // Back to one row, then the same rows as an Excel 97-2003 workbook.
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("07:00:00"), QStringLiteral("上课")}}));
    ReloadSystem();
    QCoreApplication::processEvents();
    ASSERT_EQ(appState().timetableRowCount, 1);

    QList<QList<XlsCell>> rows;
    for (const QStringList &row : ThreeRows(QStringLiteral("08:00:00"))) {
        QList<XlsCell> cells;
        for (const QString &text : row)
            cells.append(XlsCell(text));
        rows.append(cells);
    }
    const QString xls = m_dir.filePath(QStringLiteral("upload.xls"));
    ASSERT_TRUE(WriteXlsWorkbook(xls, rows));
    upload(FileBytes(xls));
    expectThreeRowsLoaded();
}

TEST_F(WorkbookUploadTest, AWorkbookWithARowThatHasNoTimeChangesNothing)
{
    const QString xlsx = m_dir.filePath(QStringLiteral("upload.xlsx"));
    ASSERT_TRUE(platform::WriteWorkbook(xlsx, ThreeRows(QStringLiteral("abc")), nullptr));
    QFile::remove(TimetableWorkbookPath());
    const FolderSnapshot before = Snapshot(appState().dataDir);

    testing::internal::CaptureStderr();
    upload(FileBytes(xlsx));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("abc"), std::string::npos) << said;

    QFile::remove(TimetableWorkbookPath());
    EXPECT_TRUE(Snapshot(appState().dataDir) == before);
    EXPECT_EQ(appState().timetableRowCount, 1);
}
