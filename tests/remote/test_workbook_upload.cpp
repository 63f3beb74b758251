// An uploaded workbook, read by the real workbook reader, becomes the
// timetable; one that is hostile holds neither a bell nor an answer.

#include "RemoteFixture.h"
#include "platform/WorkbookReading.h"
#include "platform/WorkbookWriter.h"
#include "remote/ContentListeners.h"
#include "state/MainWindow.h"
#include "support/FolderSnapshot.h"
#include "support/StandardError.h"
#include "support/Workbooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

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

// Asks the command listener for the status (code 11) over and over from a
// thread of its own, and keeps the longest time an answer took: the probe
// goes on asking while the program's event loop is held.
class StatusProbe
{
public:
    explicit StatusProbe(quint16 port)
        : m_thread([this, port] { run(port); })
    {
    }
    ~StatusProbe() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 longestMs() const { return m_longestMs; }
    int answers() const { return m_answers; }

private:
    void run(quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(2000)) {
            m_longestMs = -1;
            return;
        }
        while (!m_stop) {
            QElapsedTimer asked;
            asked.start();
            socket.write("11");
            socket.flush();
            QByteArray reply;
            // The answer, "1:0", however long it takes (up to a limit). One
            // still awaited when the probe stops is not counted: the test's
            // thread, which answers, is then waiting for the probe.
            while (reply.size() < 3 && asked.elapsed() < 10000) {
                if (m_stop)
                    return;
                socket.waitForReadyRead(20);
                reply += socket.readAll();
            }
            m_longestMs = std::max<qint64>(m_longestMs, asked.elapsed());
            if (reply.size() < 3)
                return;
            ++m_answers;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }

    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_longestMs = 0;
    std::atomic<int> m_answers = 0;
    std::thread m_thread;
};

class WorkbookUploadTest : public RemoteFixture
{
protected:
    void TearDown() override
    {
        platform::SetWorkbookReaderForTests({}, 0);
        RemoteFixture::TearDown();
    }

    // Sends the workbook and waits until the listener has handled it; the
    // reading goes on after that.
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

    QString writeXlsx(const QString &name, const QList<QStringList> &rows)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(platform::WriteWorkbook(path, rows, nullptr));
        return path;
    }

    void expectThreeRowsLoaded(const QString &firstTime = QStringLiteral("08:00:00"))
    {
        const AppState &s = appState();
        ASSERT_TRUE(WaitUntil([&] { return s.timetableRowCount == 3; }, 10000)) << "the workbook was not taken";
        EXPECT_EQ(s.timetableTimes, (QStringList{firstTime, QStringLiteral("08:45:00"), QStringLiteral("09:00:00")}));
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
    upload(FileBytes(writeXlsx(QStringLiteral("upload.xlsx"), ThreeRows(QStringLiteral("08:00:00")))));
    expectThreeRowsLoaded();

    // Back to one row, then the same rows as an Excel 97-2003 workbook.
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("07:00:00"), QStringLiteral("上课")}}));
    ReloadSystem();
    QCoreApplication::processEvents();
    ASSERT_EQ(appState().timetableRowCount, 1);

    const QString xls = m_dir.filePath(QStringLiteral("upload.xls"));
    ASSERT_TRUE(WriteXlsWorkbook(xls, XlsRows(ThreeRows(QStringLiteral("08:00:00")))));
    upload(FileBytes(xls));
    expectThreeRowsLoaded();
}

// A row without a time refuses the whole workbook, and standard error says
// which cell; a cell's control characters are written there as escapes, so
// that a workbook's text cannot break the log's lines or drive the terminal.
TEST_F(WorkbookUploadTest, AWorkbookWithARowThatHasNoTimeChangesNothing)
{
    const QString xls = m_dir.filePath(QStringLiteral("upload.xls"));
    // ESC, CR, LF, TAB, a backslash, DEL and the C1 controls NEL and CSI.
    ASSERT_TRUE(WriteXlsWorkbook(
        xls, XlsRows(ThreeRows(QStringLiteral("a\x1b[31mb\rc\nd\te\\f\x7fg\u0085h\u009bi")))));
    const struct {
        const char *name;
        QString workbook;
        QByteArray said;
    } cases[] = {
        {"plain text", writeXlsx(QStringLiteral("upload.xlsx"), ThreeRows(QStringLiteral("abc"))), "\"abc\""},
        {"control characters", xls, R"("a\x1b[31mb\rc\nd\te\\f\x7fg\u0085h\u009bi")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(TimetableWorkbookPath());
        const FolderSnapshot before = Snapshot(appState().dataDir);

        CapturedStandardError said;
        upload(FileBytes(c.workbook));
        ASSERT_TRUE(WaitUntil([&] { return said.text().contains("was not taken"); }, 10000));
        const QByteArray text = said.text();
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        for (const QByteArray control : {"\x1b", "\r", "\t", "\x7f", "\xc2\x85", "\xc2\x9b"})
            EXPECT_FALSE(text.contains(control)) << control.toHex().toStdString();
        // One line: nothing of the cell after its newline begins a line.
        EXPECT_FALSE(text.contains("\nd")) << text.toStdString();

        QFile::remove(TimetableWorkbookPath());
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
        EXPECT_EQ(appState().timetableRowCount, 1);
    }
}

// Workbooks that would hold the program up or bring it down if it read them
// itself, each uploaded just before a bell is due: an unpacking bomb (a
// small .xlsx whose shared strings unpack to 60 MiB) and an .xls damaged in
// one byte, on which the spreadsheet library crashes. The bell rings in its
// second, a status request is answered within 250 ms throughout, and the
// timetable stays as it was.
TEST_F(WorkbookUploadTest, AHostileWorkbookHoldsNeitherABellNorAnAnswer)
{
    const QString bomb = m_dir.filePath(QStringLiteral("bomb.xlsx"));
    ASSERT_TRUE(WriteSharedStringsBomb(bomb, ThreeRows(QStringLiteral("08:00:00")), 60 << 20));
    ASSERT_LT(QFileInfo(bomb).size(), 200 * 1024);
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.xls"));
    ASSERT_TRUE(WriteXlsThatCrashesItsReader(damaged));

    BellRow row{QStringLiteral("06:00:00"), QStringLiteral("上课")};
    row.weekdays = QStringList(7, QStringLiteral("是"));
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {row}));
    ReloadSystem();
    ASSERT_EQ(appState().timetableRowCount, 1);

    for (const QString &workbook : {bomb, damaged}) {
        SCOPED_TRACE(workbook.toStdString());
        // The row falls due at the start of a second one to two seconds
        // ahead (not across midnight, where it would be another day's).
        ASSERT_TRUE(WaitUntil([] { return QTime::currentTime() < QTime(23, 59, 55); }, 10000));
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime due = now.addMSecs(2000 - now.time().msec());
        appState().timetableTimes[0] = due.toString(QStringLiteral("HH:mm:ss"));
        m_window->MediaPlayer->setURL(QString());
        QFile::remove(TimetableWorkbookPath());
        const FolderSnapshot before = Snapshot(appState().dataDir);

        CapturedStandardError said;
        StatusProbe probe(CommandServer()->serverPort());
        // The ring is stamped as it happens, by a timer of the test's own
        // that runs in whatever loop the program is in (the upload's, the
        // bell's wait after its sound starts), not once the upload is over.
        QDateTime rang;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (!rang.isValid() && m_window->MediaPlayer->URL() == bellPath(QStringLiteral("上课")))
                rang = QDateTime::currentDateTime();
        });
        watch.start(5);
        // Sent so that a reading in the program would still go on when the
        // row falls due.
        WaitUntil([&] { return QDateTime::currentDateTime() >= due.addMSecs(-400); });
        upload(FileBytes(workbook));
        EXPECT_TRUE(WaitUntil([&] { return rang.isValid(); })) << "the row did not ring";
        watch.stop();
        EXPECT_LT(due.msecsTo(rang), 1000) << "the row rang late";
        ASSERT_TRUE(WaitUntil([&] { return said.text().contains("was not taken"); }, 15000));
        EXPECT_TRUE(said.text().contains(workbook == bomb ? "unpacks to more than" : kReaderCrashed))
            << said.text().toStdString();

        probe.stop();
        EXPECT_GE(probe.longestMs(), 0) << "the probe could not connect";
        EXPECT_LT(probe.longestMs(), 250);
        EXPECT_GT(probe.answers(), 5);
        QFile::remove(TimetableWorkbookPath());
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
        EXPECT_EQ(appState().timetableRowCount, 1) << "the system was reloaded";
        EXPECT_EQ(appState().timetableTimes.value(0), due.toString(QStringLiteral("HH:mm:ss")));
    }
}

// A workbook that comes while the one before is still being read wins: the
// earlier reading is stopped, and its rows never replace the later ones.
TEST_F(WorkbookUploadTest, AWorkbookSentWhileAnotherIsReadWins)
{
    // The real reader, a second late, as with a large workbook.
    const QString reader = m_dir.filePath(QStringLiteral("slow-reader"));
    {
        QFile script(reader);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 1\nexec '" + platform::WorkbookReaderProgram().toUtf8() + "' \"$@\"\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    platform::SetWorkbookReaderForTests(reader, platform::kWorkbookReadingTimeLimitMs);

    CapturedStandardError said;
    upload(FileBytes(writeXlsx(QStringLiteral("first.xlsx"), ThreeRows(QStringLiteral("08:00:00")))));
    upload(FileBytes(writeXlsx(QStringLiteral("second.xlsx"), ThreeRows(QStringLiteral("07:30:00")))));
    expectThreeRowsLoaded(QStringLiteral("07:30:00"));
    EXPECT_TRUE(said.text().contains("dropped")) << said.text().toStdString();

    // Nothing of the first comes after it.
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(appState().timetableTimes.value(0), QStringLiteral("07:30:00"));
}
