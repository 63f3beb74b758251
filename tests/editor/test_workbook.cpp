/*
 * Tests importing a spreadsheet as the bell timetable: an .xls or .xlsx is written to the upload
 * path, imported with ImportWorkbookAndWait, and table "铃声" is read back with ReadBellRows. Rows
 * that are taken are compared with ExpectedRows; for refused files, a FolderSnapshot taken before
 * the import must equal one taken after, so a refusal writes nothing to the data folder. The
 * workbook is read by a separate reader program, which SetWorkbookReaderForTests can replace with
 * scripts that crash, hang or answer badly; TearDown puts the real reader back so later tests are
 * not affected. A last test reads a sheet directly, asking for only some of its columns.
 */
#include "editor/TimetableWorkbook.h"

#include "platform/WorkbookAnswer.h"
#include "platform/WorkbookReader.h"
#include "platform/WorkbookReading.h"
#include "platform/WorkbookWriter.h"
#include "support/DatabaseFiles.h"
#include "support/FolderSnapshot.h"
#include "support/SystemFixture.h"
#include "support/Workbooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// The tenth header cell is passed in because the tests use two Sunday names, "周日" and "周七", and
// both are taken; "周八" is refused.
QStringList Header(const QString &sunday)
{
    return {QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"),
            QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
            QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"), sunday};
}

// Three rows as a workbook holds them (weekdays Monday first) and as table
// "铃声" must hold them afterwards (BellRow: 周一 .. 周日).
const QList<QStringList> kSheetRows = {
    {QStringLiteral("8:00"), QStringLiteral("预备"), QString(), kYes, kYes, kYes, kYes, kYes, kNo, kNo},
    {QStringLiteral("10:30:15"), QStringLiteral("上课+放音乐"), QStringLiteral("/srv/音乐/校歌.mp3"),
     kNo, kNo, kNo, kNo, kNo, kYes, QStringLiteral("是")},
    {QStringLiteral("13:05"), QStringLiteral("天气预报"), QStringLiteral("默认"), kNo, kYes,
     QStringLiteral(" 是 "), QStringLiteral("对"), QString(), kNo, kNo},
};

// Times come back as HH:MM:SS, so "8:00" becomes "08:00:00". first and third set no track: the
// sheet's empty track and "默认" must end up stored as the same value BellRow holds when none is
// given. first also relies on BellRow's default weekdays matching the sheet's Monday-to-Friday
// ticks.
QList<BellRow> ExpectedRows()
{
    BellRow first{QStringLiteral("08:00:00"), QStringLiteral("预备")};
    BellRow second{QStringLiteral("10:30:15"), QStringLiteral("上课+放音乐"),
                   QStringLiteral("/srv/音乐/校歌.mp3")};
    // The sheet's last two cells, kYes and a separately built "是", tick Saturday and Sunday.
    second.weekdays = {kNo, kNo, kNo, kNo, kNo, kYes, kYes};
    BellRow third{QStringLiteral("13:05:00"), QStringLiteral("天气预报")};
    // Only "是" ticks a day; blanks around it do not count against it.
    third.weekdays = {kNo, kYes, kYes, kNo, kNo, kNo, kNo};
    return {first, second, third};
}

class WorkbookImportTest : public SystemFixture
{
protected:
    // One old row is written first, so an import that changes nothing still leaves exactly one row
    // ("旧铃"), which the refusal tests count.
    void SetUp() override
    {
        SystemFixture::SetUp();
        ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                           {{QStringLiteral("7:00:00"), QStringLiteral("旧铃")}}));
    }
    void TearDown() override
    {
        // The reader override is put back to the real program with no time limit, even when a test
        // fails half-way through its cases.
        platform::SetWorkbookReaderForTests({}, 0);
        SystemFixture::TearDown();
    }

    // The upload's file name, whatever the workbook's kind.
    QString workbookPath() const { return dataPath(QStringLiteral("铃声.xls")); }
};

TEST_F(WorkbookImportTest, XlsWorkbookBecomesTheTimetable)
{
    // rows[0] is the header, so rows[1][0] is the first bell's time; 8.0 / 24 = 0.3333 of a day is
    // 08:00:00, the same time the text "8:00" gives.
    QList<QList<XlsCell>> rows = XlsRows(QList<QStringList>{Header(QStringLiteral("周日"))} + kSheetRows);
    // A time typed into a spreadsheet is stored as a fraction of a day.
    rows[1][0] = XlsCell::time(8.0 / 24);
    ASSERT_TRUE(WriteXlsWorkbook(workbookPath(), rows));

    QString error;
    ASSERT_TRUE(ImportWorkbookAndWait(workbookPath(), &error)) << error.toStdString();
    EXPECT_EQ(ReadBellRows(appState().dataDir), ExpectedRows());
}

TEST_F(WorkbookImportTest, XlsxWorkbookBecomesTheTimetableWhateverItsName)
{
    QList<QStringList> rows{Header(QStringLiteral("周七"))};
    rows += kSheetRows;
    // Index 2 falls after the header and the first bell, so the empty row sits between the first
    // and second bells; ExpectedRows still expects three rows.
    rows.insert(2, QStringList(10)); // an empty row between two bells is passed over
    QString error;
    ASSERT_TRUE(platform::WriteWorkbook(workbookPath(), rows, &error)) << error.toStdString();

    ASSERT_TRUE(ImportWorkbookAndWait(workbookPath(), &error)) << error.toStdString();
    EXPECT_EQ(ReadBellRows(appState().dataDir), ExpectedRows());
}

// An .xlsx as other spreadsheet programs write it: the sheet found through
// the workbook's relationships, a time stored as a number, a text inline or
// in runs with a phonetic hint, cells without references.
TEST_F(WorkbookImportTest, XlsxOfAnotherMakeIsReadThroughItsRelationships)
{
    // A1 and B1 point to shared strings 0 and 1; the other cells carry their text inline and have
    // no cell reference, so their column comes from their position in the row.
    const QByteArray header = QByteArrayLiteral(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c t=\"inlineStr\"><is><t>曲目</t></is></c>"
        "<c t=\"inlineStr\"><is><t>周一</t></is></c><c t=\"inlineStr\"><is><t>周二</t></is></c>"
        "<c t=\"inlineStr\"><is><t>周三</t></is></c><c t=\"inlineStr\"><is><t>周四</t></is></c>"
        "<c t=\"inlineStr\"><is><t>周五</t></is></c><c t=\"inlineStr\"><is><t>周六</t></is></c>"
        "<c t=\"inlineStr\"><is><t>周日</t></is></c></row>");
    // Sheet row 2 is absent. In row 3, 0.333... of a day gives 08:00:00, and string 2 gives the
    // bell "上课". D3 is read from the formula's cached value "是", which ticks Monday, and the
    // trailing AMJ3 cell holds only a style. Row 4's bell is the two runs "语音" and "朗读" joined,
    // and J4, the tenth column, ticks Sunday.
    const QByteArray rows = QByteArrayLiteral(
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>0.33333333333333331</v></c>"
        "<c r=\"B3\" t=\"s\"><v>2</v></c><c r=\"D3\" t=\"str\"><f>\"是\"</f><v>是</v></c>"
        "<c r=\"AMJ3\" s=\"2\"/></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>21:40</t></is></c>"
        "<c r=\"B4\" t=\"inlineStr\"><is><r><t>语音</t></r><r><t>朗读</t></r></is></c>"
        "<c r=\"J4\" t=\"inlineStr\"><is><t>是</t></is></c></row>");
    // Each target resolves against its part's folder unless it starts with "/": "../strings.xml"
    // from book/ gives strings.xml. The sheet listed first, "作息", is taken although "其他" has the
    // lower sheetId. In string 2, the phonetic run "shangke" is not part of the text.
    const QMap<QString, QByteArray> parts = {
        {QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<?xml version=\"1.0\"?><Types/>")},
        {QStringLiteral("_rels/.rels"),
         QByteArrayLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/officeDocument\" Target=\"book/main.xml\"/></Relationships>")},
        {QStringLiteral("book/main.xml"),
         QByteArrayLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<sheets><sheet name=\"作息\" sheetId=\"7\" rel:id=\"rId9\"/>"
                           "<sheet name=\"其他\" sheetId=\"1\" rel:id=\"rId2\"/></sheets></workbook>")},
        {QStringLiteral("book/_rels/main.xml.rels"),
         QByteArrayLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/worksheet\" Target=\"sheets/other.xml\"/>"
                           "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/worksheet\" Target=\"/book/sheets/timetable.xml\"/>"
                           "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/sharedStrings\" Target=\"../strings.xml\"/></Relationships>")},
        {QStringLiteral("strings.xml"),
         QByteArrayLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<si><t>时间</t></si><si><r><t>铃</t></r><r><t>声</t></r></si>"
                           "<si><t>上课</t><rPh sb=\"0\" eb=\"2\"><t>shangke</t></rPh></si></sst>")},
        {QStringLiteral("book/sheets/timetable.xml"),
         QByteArrayLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<sheetData>")
             + header + rows + QByteArrayLiteral("</sheetData></worksheet>")},
        {QStringLiteral("book/sheets/other.xml"), QByteArrayLiteral("<worksheet><sheetData/></worksheet>")},
    };
    ASSERT_TRUE(WriteZipArchive(workbookPath(), parts));

    QString error;
    ASSERT_TRUE(ImportWorkbookAndWait(workbookPath(), &error)) << error.toStdString();
    BellRow morning{QStringLiteral("08:00:00"), QStringLiteral("上课")};
    morning.weekdays = {kYes, kNo, kNo, kNo, kNo, kNo, kNo};
    BellRow evening{QStringLiteral("21:40:00"), QStringLiteral("语音朗读")};
    evening.weekdays = {kNo, kNo, kNo, kNo, kNo, kNo, kYes};
    // Only the two rows of the sheet found through rId9 replace the old table; "其他" is empty.
    EXPECT_EQ(ReadBellRows(appState().dataDir), (QList<BellRow>{morning, evening}));
}

// Every refused workbook leaves the data folder as it was, and the reason
// names the row (as the spreadsheet numbers it) and what is wrong with it.
TEST_F(WorkbookImportTest, RefusedWorkbookChangesNothing)
{
    struct Case {
        const char *name;
        bool xls;
        // Rows count as the spreadsheet numbers them, so row 4 is rows[3] and is the third bell.
        int row;           // sheet row to change (1 = the header), 0 for none
        int column;
        QString text;
        QString expected;  // a part of the error
    };
    // Each case changes one cell of an otherwise valid sheet; for example "hour 25" puts "25:00"
    // in rows[1][0], the first bell's time, and expects the refusal to quote the text.
    const Case cases[] = {
        {"time abc (xls)", true, 4, 0, QStringLiteral("abc"), QStringLiteral("row 4")},
        {"time abc (xlsx)", false, 4, 0, QStringLiteral("abc"), QStringLiteral("row 4")},
        {"hour 25", false, 2, 0, QStringLiteral("25:00"), QStringLiteral("25:00")},
        {"whole day number", true, 3, 0, QStringLiteral("8"), QStringLiteral("row 3")},
        {"empty time", false, 3, 0, QString(), QStringLiteral("row 3")},
        {"empty bell", true, 2, 1, QString(), QStringLiteral("row 2")},
        {"bell with a slash", false, 3, 1, QStringLiteral("../../etc/上课"), QStringLiteral("row 3")},
        {"bell with a backslash", true, 4, 1, QStringLiteral("..\\上课"), QStringLiteral("row 4")},
        {"header out of order", false, 1, 1, QStringLiteral("曲目"), QStringLiteral("row 1")},
        {"header without Sunday", true, 1, 9, QStringLiteral("周八"), QStringLiteral("row 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QStringList> rows{Header(QStringLiteral("周日"))};
        rows += kSheetRows;
        if (c.row > 0)
            rows[c.row - 1][c.column] = c.text;
        // The old file is removed first so that each case's writer starts from no file.
        QFile::remove(workbookPath());
        QString error;
        if (c.xls)
            ASSERT_TRUE(WriteXlsWorkbook(workbookPath(), XlsRows(rows)));
        else
            ASSERT_TRUE(platform::WriteWorkbook(workbookPath(), rows, &error));
        const FolderSnapshot before = Snapshot(appState().dataDir);

        // error keeps the text of the last failed write or import; only its content after this
        // call is checked.
        EXPECT_FALSE(ImportWorkbookAndWait(workbookPath(), &error));
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
    }
}

TEST_F(WorkbookImportTest, FilesThatAreNoWorkbookAreRefused)
{
    // These bytes begin the cut-off compound file, followed by zero bytes, so that the file looks
    // like an .xls but cannot be read as one.
    const QByteArray ole2 = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArrayLiteral("时间,铃声,曲目\n8:00,上课,默认\n")},
        {"cut-off compound file", ole2 + QByteArray(300, '\0')},
        {"cut-off zip", QByteArrayLiteral("PK\x03\x04") + QByteArray(100, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(workbookPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const FolderSnapshot before = Snapshot(appState().dataDir);
        QString error;
        EXPECT_FALSE(ImportWorkbookAndWait(workbookPath(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
    }

    // A path with no file behind it is refused too, and the single old row stays.
    QString error;
    EXPECT_FALSE(ImportWorkbookAndWait(dataPath(QStringLiteral("无此文件.xls")), &error));
    EXPECT_EQ(ReadBellRows(appState().dataDir).size(), 1);
}

// Damaged .xls files: one on which the spreadsheet library crashes, and two
// that it refuses (a record of the wrong kind in the workbook stream; a
// directory entry whose name is longer than its field). Each costs the
// upload, not the program.
TEST_F(WorkbookImportTest, XlsThatCrashesItsReaderIsRefusedAndTheProgramLivesOn)
{
    const QList<QList<XlsCell>> rows = XlsRows(QList<QStringList>{Header(QStringLiteral("周日"))} + kSheetRows);
    ASSERT_TRUE(WriteXlsThatCrashesItsReader(workbookPath()));
    const FolderSnapshot before = Snapshot(appState().dataDir);
    QString error;
    EXPECT_FALSE(ImportWorkbookAndWait(workbookPath(), &error));
    // The crash of the reader surfaces as an error containing kReaderCrashed rather than ending
    // this process.
    EXPECT_TRUE(error.contains(QString::fromUtf8(kReaderCrashed))) << error.toStdString();
    EXPECT_TRUE(Snapshot(appState().dataDir) == before);

    // Each case rewrites a valid workbook, reads it whole, patches bytes in place and writes them
    // back from offset 0; the patch leaves the size unchanged, so the whole file is overwritten.
    const auto damaged = [&](const std::function<void(QByteArray &)> &damage) {
        EXPECT_TRUE(WriteXlsWorkbook(workbookPath(), rows));
        QFile file(workbookPath());
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        damage(bytes);
        file.seek(0);
        file.write(bytes);
    };
    // The workbook stream starts after the header, the FAT and the directory.
    constexpr qsizetype kStream = 3 * 512;
    // 2 * 512 is where the directory starts, and + 128 is the second 128-byte directory entry,
    // which holds the workbook stream.
    constexpr qsizetype kWorkbookEntry = 2 * 512 + 128;
    const struct {
        const char *name;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"sheet entry marked as a string table",
         [](QByteArray &bytes) {
             // Walks the records of the workbook stream: each has a 2-byte type and a 2-byte
             // length, both little-endian, followed by its data; a record of length 10 at 1536
             // leads to the next at 1536 + 4 + 10 = 1550.
             for (qsizetype at = kStream; at + 4 <= bytes.size();) {
                 const quint16 type = qFromLittleEndian<quint16>(bytes.constData() + at);
                 // The first record of type 0x0085 is given type 0x00FC, the sheet entry that the
                 // case name says is then marked as a string table.
                 if (type == 0x0085) {
                     qToLittleEndian<quint16>(0x00FC, bytes.data() + at);
                     return;
                 }
                 at += 4 + qFromLittleEndian<quint16>(bytes.constData() + at + 2);
             }
             // Reaching the end without a match means the writer's stream changed, so the case
             // would prove nothing.
             FAIL() << "no sheet entry";
         }},
        {"name longer than its field",
         [](QByteArray &bytes) { qToLittleEndian<quint16>(0xE712, bytes.data() + kWorkbookEntry + 64); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        damaged(c.damage);
        const FolderSnapshot unchanged = Snapshot(appState().dataDir);
        EXPECT_FALSE(ImportWorkbookAndWait(workbookPath(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(Snapshot(appState().dataDir) == unchanged);
    }
}

// Four little-endian bytes of value, so Number(2) is 02 00 00 00; used to build answers byte by
// byte.
QByteArray Number(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Readers that fail in every way a program can, each given a valid
// timetable workbook: the import refuses what they give and the timetable
// stays as it was. A reading done anywhere but in the reader would have
// taken the workbook.
TEST_F(WorkbookImportTest, AReaderThatCrashesHangsOrAnswersNonsenseChangesNothing)
{
    QString error;
    ASSERT_TRUE(platform::WriteWorkbook(workbookPath(), QList<QStringList>{Header(QStringLiteral("周日"))} + kSheetRows,
                                        &error));
    // An answer as a working reader would encode it for this workbook; the cases replay it in ways
    // that must still be refused.
    platform::SheetReading valid;
    valid.read = true;
    valid.rows = QList<QStringList>{Header(QStringLiteral("周日"))} + kSheetRows;
    const QByteArray validAnswer = platform::EncodeSheetAnswer(valid);
    platform::SheetReading wide = valid;
    // wide.rows[1] is the first bell, given an eleventh cell after the ten the header has.
    wide.rows[1].append(QStringLiteral("第十一列"));
    const QByteArray brokenText = QByteArrayLiteral("VWR1") + Number(1) + Number(1) + Number(1) + Number(2) + "\xC3\x28";

    // Each answer goes to its own file in the fixture's folder, and its UTF-8 path is spliced into
    // a script that cats it. "valid" is written twice with the same bytes.
    const auto answerFile = [&](const char *name, const QByteArray &bytes) {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path.toUtf8();
    };
    const QByteArray shell = "#!/bin/sh\n";
    const struct {
        const char *name;
        QByteArray script; // empty: no reader at all
        const char *expected;
        // Cases that give no limit get 5000 ms; "hangs" lowers it to 300 ms, and the endless
        // answer gets 60000 ms so that only its size refuses it.
        int timeLimitMs = 5000;
    } cases[] = {
        {"crashes", shell + "kill -SEGV $$\n", "crashed"},
        {"hangs", shell + "exec sleep 30\n", "took longer than 300 ms", 300},
        {"ends with an error after its answer", shell + "cat " + answerFile("valid", validAnswer) + "\nexit 3\n",
         "code 3"},
        {"answers nonsense", shell + "echo 时间,铃声,曲目\n", "no table"},
        {"answers a row of eleven cells", shell + "cat " + answerFile("wide", platform::EncodeSheetAnswer(wide)) + "\n",
         "no table"},
        {"answers more after its answer", shell + "cat " + answerFile("more", validAnswer + "x") + "\n", "no table"},
        {"answers a text that is no UTF-8", shell + "cat " + answerFile("broken", brokenText) + "\n", "no table"},
        // Refused for its size, whatever the time a loaded machine takes to
        // read up to the bound.
        {"answers without end", shell + "exec cat /dev/zero\n", "more than", 60000},
        {"is not there", QByteArray(), "could not be started"},
#if !defined(__SANITIZE_ADDRESS__)
        // Past its address space the allocation fails and the reader ends
        // with an error; without the limit it would answer the valid table.
        {"takes more memory than it may",
         "#!/usr/bin/python3\nimport sys\nbytearray(1 << 30)\nsys.stdout.buffer.write(open(\""
             + answerFile("valid", validAnswer) + "\", \"rb\").read())\n",
         "code 1"},
#endif
    };
    // For an empty script, no file is created at the reader's path, which gives "could not be
    // started".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString reader = m_dir.filePath(QStringLiteral("reader-") + QString::fromUtf8(c.name));
        if (!c.script.isEmpty()) {
            QFile file(reader);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.script);
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        platform::SetWorkbookReaderForTests(reader, c.timeLimitMs);
        const FolderSnapshot before = Snapshot(appState().dataDir);

        EXPECT_FALSE(ImportWorkbookAndWait(workbookPath(), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
        // The one old row from SetUp must still be the whole table after every kind of failure.
        EXPECT_EQ(ReadBellRows(appState().dataDir).size(), 1);
    }

    // The real reader takes the same workbook.
    platform::SetWorkbookReaderForTests({}, 0);
    ASSERT_TRUE(ImportWorkbookAndWait(workbookPath(), &error)) << error.toStdString();
    EXPECT_EQ(ReadBellRows(appState().dataDir), ExpectedRows());
}

// An .xlsx is refused, without being unpacked in full, when it holds more
// than a timetable sheet can.
TEST_F(WorkbookImportTest, XlsxBeyondWhatATimetableNeedsIsRefused)
{
    const QList<QStringList> rows = QList<QStringList>{Header(QStringLiteral("周日"))} + kSheetRows;
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QList<QStringList> longCell = rows;
    // rows[2][2] is sheet row 3, column 3, the second bell's track; the refusal names
    // kMaxCellCharacters as 4096, so this cell holds 4097 characters.
    longCell[2][2] = QString(platform::kMaxCellCharacters + 1, u'音');
    QMap<QString, QByteArray> wideSheet = XlsxParts(rows, sst + "</sst>");
    // 33 << 20 blanks, 33 MiB, go before the first row, so the sheet part alone unpacks past the
    // bound.
    wideSheet[QStringLiteral("xl/sheet1.xml")].replace("<sheetData>", "<sheetData>" + QByteArray(33 << 20, ' '));
    // One text as long as a cell may be, shared by every cell of 10000 rows:
    // small to unpack and to hold, but written out for each cell its answer
    // would take 1.2 GB, past the reader's address space.
    QMap<QString, QByteArray> sharedLongText =
        XlsxParts(rows, sst + "<si><t>" + QString(platform::kMaxCellCharacters, u'音').toUtf8() + "</t></si></sst>");
    // 10000 rows of 10 cells, all pointing to string 0: 100000 cells × 4096 characters × 3 UTF-8
    // bytes each come to about 1.2 GB.
    sharedLongText[QStringLiteral("xl/sheet1.xml")] =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + ("<row>" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(10) + "</row>").repeated(10000)
        + "</sheetData></worksheet>";

    const struct {
        const char *name;
        QMap<QString, QByteArray> parts;
        QString expected;
    } cases[] = {
        {"shared strings that unpack to 40 MiB", {}, QStringLiteral("unpacks to more than")},
        {"more shared strings than a sheet has cells",
         XlsxParts(rows, sst + QByteArray("<si/>").repeated(qsizetype(platform::kMaxSheetRows) * 10 + 1) + "</sst>"),
         QStringLiteral("more than 655360 texts")},
        {"a cell beyond a path's length", XlsxParts(longCell, sst + "</sst>"),
         QStringLiteral("row 3, column 3 holds more than 4096 characters")},
        {"a sheet of 33 MiB", wideSheet, QStringLiteral("unpacks to more than")},
        {"one long text in every cell", sharedLongText,
         QStringLiteral("the first sheet holds more text than a timetable can")},
    };
    // The real reader, given all the time a sanitizer build on a busy machine
    // needs: what is refused here is the size, never the time taken.
    platform::SetWorkbookReaderForTests(platform::WorkbookReaderProgram(), 120000);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parts.isEmpty())
            ASSERT_TRUE(WriteSharedStringsBomb(workbookPath(), rows, 40 << 20));
        else
            ASSERT_TRUE(WriteZipArchive(workbookPath(), c.parts));
        const FolderSnapshot before = Snapshot(appState().dataDir);
        QString error;
        EXPECT_FALSE(ImportWorkbookAndWait(workbookPath(), &error));
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
    }

    // Within the bounds the same form is read.
    ASSERT_TRUE(WriteZipArchive(workbookPath(), XlsxParts(rows, sst + QByteArray("<si/>").repeated(1000) + "</sst>")));
    QString error;
    const bool taken = ImportWorkbookAndWait(workbookPath(), &error);
    // The override is reset before the ASSERT, so a failed import still leaves the real reader
    // without the long limit.
    platform::SetWorkbookReaderForTests({}, 0);
    ASSERT_TRUE(taken) << error.toStdString();
    EXPECT_EQ(ReadBellRows(appState().dataDir), ExpectedRows());
}

TEST_F(WorkbookImportTest, HeaderAloneEmptiesTheTimetable)
{
    // Only the header, with "周七" as Sunday's name; it is taken and replaces the one old row with
    // none.
    ASSERT_TRUE(WriteXlsWorkbook(workbookPath(), XlsRows({Header(QStringLiteral("周七"))})));
    QString error;
    ASSERT_TRUE(ImportWorkbookAndWait(workbookPath(), &error)) << error.toStdString();
    EXPECT_TRUE(ReadBellRows(appState().dataDir).isEmpty());
}

TEST(WorkbookReader, ReadsOnlyTheColumnsAskedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xls"));
    ASSERT_TRUE(WriteXlsWorkbook(path, {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                        {},
                                        {QString(), QString(), QStringLiteral("z")},
                                        {QStringLiteral("x")}}));
    QList<QStringList> rows;
    QString error;
    // Asks for 2 columns. Row 3 has a value only in column 3, so it comes back empty, and the
    // blank row 2 is kept in place. Rows are not padded: "x" stays a row of one cell.
    ASSERT_TRUE(platform::ReadFirstSheet(path, 2, &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")}, {}, {}, {QStringLiteral("x")}}));
}

} // namespace
