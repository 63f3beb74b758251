/*
 * Exercises DbConnection and RecordSet on a password-protected database file in a fresh temporary
 * folder for each test. The fixture creates table 铃声 and adds rows through a record set. It can
 * also read one column back over a new connection. Each test follows the same order: open a
 * connection, attach a record set, open a query, and then either move through the rows or add rows
 * with addNew and setFieldText, followed by update. The tests cover how values read back, which
 * writes are refused, that failed opens leave the folder byte for byte unchanged, password change,
 * rollback, and reading a database whose save was cut off.
 */
#include "platform/Database.h"

#include "support/DatabaseFiles.h"
#include "support/FolderSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using platform::DbConnection;
using platform::RecordSet;

namespace {

// The password every fixture database is created with; 7654321 serves as the wrong or new one.
const QString kPassword = QStringLiteral("1234567");
// 时间 is a datetime column, and the tests show that text written to it is checked and read back in
// a normalized form.
const QString kCreate = QStringLiteral("CREATE TABLE 铃声(时间 datetime,铃声 varchar,曲目 varchar)");

class DatabaseTest : public ::testing::Test
{
protected:
    // The same file name in each test's own temporary folder, which is removed with the fixture.
    QString path() const { return m_dir.filePath(QStringLiteral("sys.mdb")); }

    // A database with table 铃声 holding rows of (时间, 铃声) written through
    // the record set.
    void makeDatabase(const QList<QPair<QString, QString>> &rows)
    {
        DbConnection connection;
        // Create fails when the file already exists, so makeDatabase can run at most once per
        // test.
        ASSERT_TRUE(connection.open(path(), kPassword, DbConnection::Mode::Create))
            << connection.lastError().toStdString();
        ASSERT_TRUE(connection.execute(kCreate));
        RecordSet set;
        set.attach(connection);
        ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声")));
        for (const auto &[time, bell] : rows) {
            set.addNew();
            ASSERT_TRUE(set.setFieldText(QStringLiteral("时间"), time)) << time.toStdString();
            ASSERT_TRUE(set.setFieldText(QStringLiteral("铃声"), bell));
        }
        // A single update after the loop writes every added row; with no rows it must still
        // succeed, which leaves just the empty table.
        ASSERT_TRUE(set.update()) << set.lastError().toStdString();
    }

    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void. The function opens its own connection, so it sees only what earlier
    // connections committed.
    QStringList column(const QString &query, const QString &name)
    {
        DbConnection connection;
        EXPECT_TRUE(connection.open(path(), kPassword));
        RecordSet set;
        set.attach(connection);
        EXPECT_TRUE(set.open(query)) << set.lastError().toStdString();
        QStringList values;
        // Walks from the first row until eof and collects the named field as text.
        for (set.moveFirst(); !set.isEof(); set.moveNext())
            values.append(set.fieldText(name));
        return values;
    }

    QTemporaryDir m_dir;
};

TEST_F(DatabaseTest, ReadsRowsByNameAndIndexInQueryOrder)
{
    makeDatabase({{QStringLiteral("9:00:00"), QStringLiteral("上课")},
                  {QStringLiteral("10:00:00"), QStringLiteral("下课")}});

    DbConnection connection;
    ASSERT_TRUE(connection.open(path(), kPassword));
    RecordSet set;
    set.attach(connection);
    ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声 order by 时间")));
    EXPECT_EQ(set.recordCount(), 2);
    EXPECT_EQ(set.fieldNames(), QStringList({QStringLiteral("时间"), QStringLiteral("铃声"),
                                             QStringLiteral("曲目")}));
    // An index past the three fields gives an empty string, just as an unknown name does.
    EXPECT_EQ(set.fieldName(3), QString());

    EXPECT_FALSE(set.isEof());
    // Written as "9:00:00", the value reads back as "09:00:00" because stored moments are
    // normalized to two-digit fields.
    EXPECT_EQ(set.fieldText(0), QStringLiteral("09:00:00"));
    EXPECT_EQ(set.fieldText(QStringLiteral("铃声")), QStringLiteral("上课"));
    EXPECT_EQ(set.fieldText(QStringLiteral("曲目")), QString()) << "a null reads as empty";
    EXPECT_EQ(set.fieldText(QStringLiteral("没有")), QString());
    set.moveNext();
    EXPECT_EQ(set.fieldText(1), QStringLiteral("下课"));
    set.moveNext();
    EXPECT_TRUE(set.isEof());
    // At eof every field reads empty, and moveFirst goes back to the first row.
    EXPECT_EQ(set.fieldText(1), QString());
    set.moveFirst();
    EXPECT_EQ(set.fieldText(1), QStringLiteral("上课"));
}

TEST_F(DatabaseTest, DateTimeColumnOrdersByTheMomentDatePartIncluded)
{
    // Mixed inputs: "9:5" reads back as 09:05:00, and "2024/1/5" with slashes as 2024-01-05.
    makeDatabase({{QStringLiteral("10:00:00"), QStringLiteral("a")},
                  {QStringLiteral("2024/1/5 6:00:00"), QStringLiteral("b")},
                  {QStringLiteral("8:00:00"), QStringLiteral("c")},
                  {QStringLiteral("9:5"), QStringLiteral("d")},
                  {QStringLiteral("2023-12-31 23:59:59"), QStringLiteral("e")},
                  {QString(), QStringLiteral("f")}});

    // A time of day alone lies before every real date; a null comes first.
    EXPECT_EQ(column(QStringLiteral("select * from 铃声 order by 时间"), QStringLiteral("时间")),
              QStringList({QString(), QStringLiteral("08:00:00"), QStringLiteral("09:05:00"),
                           QStringLiteral("10:00:00"), QStringLiteral("2023-12-31 23:59:59"),
                           QStringLiteral("2024-01-05 06:00:00")}));
}

TEST_F(DatabaseTest, TextThatIsNoMomentIsRefusedAndNothingIsStored)
{
    makeDatabase({});
    for (const QString &text : {QStringLiteral("25:00:00"), QStringLiteral("8:60"),
                                QStringLiteral("abc"), QStringLiteral("2024-13-01 8:00"),
                                QStringLiteral("2024-01-01 8:00 9:00")}) {
        // Each text gets a fresh connection. A valid 8:00 row is added before the bad one, and the
        // failed update must drop that row too, which the final empty column confirms.
        DbConnection connection;
        ASSERT_TRUE(connection.open(path(), kPassword, DbConnection::Mode::ReadWrite));
        RecordSet set;
        set.attach(connection);
        ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声")));
        set.addNew();
        EXPECT_TRUE(set.setFieldText(QStringLiteral("时间"), QStringLiteral("8:00")));
        set.addNew();
        // Refused texts include hour 25, minute 60, month 13, free text, and two times in one
        // value.
        EXPECT_FALSE(set.setFieldText(QStringLiteral("时间"), text)) << text.toStdString();
        EXPECT_FALSE(set.update());
    }
    EXPECT_TRUE(column(QStringLiteral("select * from 铃声"), QStringLiteral("时间")).isEmpty());
}

// Every connection opened while this lives takes texts of at most 4000
// bytes, as a database built with a small length limit would.
class ShortTextLimit
{
public:
    // An auto extension runs for every sqlite connection opened later in the process, including
    // the one DbConnection opens. The cast is needed because sqlite3_auto_extension takes a
    // function pointer of type void(*)(void). The destructor cancels it so later tests get the
    // normal limit.
    ShortTextLimit() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limit)); }
    ~ShortTextLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&limit)); }
    ShortTextLimit(const ShortTextLimit &) = delete;
    ShortTextLimit &operator=(const ShortTextLimit &) = delete;

private:
    static int limit(sqlite3 *db, const char **, const void *)
    {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 4000);
        return SQLITE_OK;
    }
};

// A value that the database does not take (a text past its length limit)
// fails the update: no row is stored with that field left empty.
TEST_F(DatabaseTest, ValueTheDatabaseDoesNotTakeFailsTheUpdate)
{
    makeDatabase({});
    // Registered after makeDatabase and before the connection opens, since auto extensions apply
    // only when a connection is opened.
    const ShortTextLimit shortTexts;
    {
        DbConnection connection;
        ASSERT_TRUE(connection.open(path(), kPassword, DbConnection::Mode::ReadWrite))
            << connection.lastError().toStdString();
        RecordSet set;
        set.attach(connection);
        ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声")));
        set.addNew();
        ASSERT_TRUE(set.setFieldText(QStringLiteral("时间"), QStringLiteral("8:00")));
        // 5000 'x' characters are 5000 bytes in UTF-8, past the 4000-byte limit, yet setFieldText
        // still accepts the value; the refusal comes at update.
        ASSERT_TRUE(set.setFieldText(QStringLiteral("铃声"), QString(5000, u'x')));
        EXPECT_FALSE(set.update());
        EXPECT_TRUE(set.lastError().contains(QStringLiteral("too big"))) << set.lastError().toStdString();
        // The failed row is not counted either.
        EXPECT_EQ(set.recordCount(), 0);
    }
    EXPECT_TRUE(column(QStringLiteral("select * from 铃声"), QStringLiteral("时间")).isEmpty());
}

TEST_F(DatabaseTest, FailedOpensCreateAndChangeNothing)
{
    makeDatabase({{QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    // Three bad inputs: 4096 bytes of 'x', a zero-length file, and a path that is never created.
    const QString garbage = m_dir.filePath(QStringLiteral("garbage.mdb"));
    const QString empty = m_dir.filePath(QStringLiteral("empty.mdb"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.mdb"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        QFile(empty).open(QIODevice::WriteOnly);
    }
    // The snapshot is taken after the bad files exist, so any file that a failed open creates,
    // deletes or changes breaks the final comparison.
    const FolderSnapshot before = Snapshot(m_dir.path());

    struct Case {
        const char *name;
        QString path;
        QString password;
    };
    const Case cases[] = {
        {"missing file", missing, kPassword},
        {"wrong password", path(), QStringLiteral("7654321")},
        {"no password", path(), QString()},
        {"not a database", garbage, kPassword},
        {"empty file", empty, kPassword},
    };
    // Every bad case is tried in both modes. After a failed open the connection and its attached
    // record set act closed: execute and open fail, the count is 0, eof is true and field names
    // are empty.
    for (const Case &c : cases) {
        for (DbConnection::Mode mode : {DbConnection::Mode::ReadOnly, DbConnection::Mode::ReadWrite}) {
            SCOPED_TRACE(c.name);
            DbConnection connection;
            EXPECT_FALSE(connection.open(c.path, c.password, mode));
            EXPECT_FALSE(connection.isOpen());
            EXPECT_FALSE(connection.execute(QStringLiteral("CREATE TABLE t(a)")));

            RecordSet set;
            set.attach(connection);
            EXPECT_FALSE(set.open(QStringLiteral("select * from 铃声")));
            EXPECT_EQ(set.recordCount(), 0);
            EXPECT_TRUE(set.isEof());
            EXPECT_EQ(set.fieldName(0), QString());
        }
    }
    EXPECT_TRUE(Snapshot(m_dir.path()) == before);
}

TEST_F(DatabaseTest, QueryOnAMissingTableFailsEmpty)
{
    makeDatabase({});
    DbConnection connection;
    ASSERT_TRUE(connection.open(path(), kPassword));
    RecordSet set;
    set.attach(connection);
    EXPECT_FALSE(set.open(QStringLiteral("select * from 电台")));
    EXPECT_EQ(set.recordCount(), 0);
    EXPECT_TRUE(set.isEof());
}

TEST_F(DatabaseTest, CreateMakesAnOwnerOnlyFileAndNeverReplacesOne)
{
    makeDatabase({});
    // 0x0077 covers the read, write and execute bits of QFileDevice::Permissions for both group
    // and others.
    EXPECT_EQ(QFileInfo(path()).permissions() & 0x0077, 0) << "no rights for group or others";
    const FolderSnapshot before = Snapshot(m_dir.path());
    DbConnection connection;
    EXPECT_FALSE(connection.open(path(), kPassword, DbConnection::Mode::Create));
    EXPECT_TRUE(Snapshot(m_dir.path()) == before);
}

TEST_F(DatabaseTest, ReadOnlyConnectionWritesNothing)
{
    makeDatabase({{QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    const FolderSnapshot before = Snapshot(m_dir.path());
    DbConnection connection;
    ASSERT_TRUE(connection.open(path(), kPassword, DbConnection::Mode::ReadOnly));
    // The connection is closed before the snapshot, so nothing pending could still reach the file.
    EXPECT_FALSE(connection.execute(QStringLiteral("DROP TABLE 铃声")));
    EXPECT_FALSE(connection.changePassword(QStringLiteral("7654321")));
    connection.close();
    EXPECT_TRUE(Snapshot(m_dir.path()) == before);
}

TEST_F(DatabaseTest, ChangedPasswordOpensTheSameRowsAndTheOldOneNoLonger)
{
    makeDatabase({{QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    {
        DbConnection connection;
        ASSERT_TRUE(connection.open(path(), kPassword, DbConnection::Mode::ReadWrite));
        ASSERT_TRUE(connection.changePassword(QStringLiteral("7654321")));
    }
    DbConnection old;
    EXPECT_FALSE(old.open(path(), kPassword));
    DbConnection renewed;
    ASSERT_TRUE(renewed.open(path(), QStringLiteral("7654321")));
    RecordSet set;
    set.attach(renewed);
    ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声")));
    EXPECT_EQ(set.fieldText(QStringLiteral("铃声")), QStringLiteral("上课"));
}

// The way a save replaces the table: when a later step fails, a rollback
// leaves the table as it was.
TEST_F(DatabaseTest, RolledBackReplacementKeepsTheOldTable)
{
    makeDatabase({{QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    {
        DbConnection connection;
        ASSERT_TRUE(connection.open(path(), kPassword, DbConnection::Mode::ReadWrite));
        // The same steps a save takes: begin, drop, recreate, fill, and then a rollback in place
        // of a commit.
        ASSERT_TRUE(connection.beginTransaction());
        ASSERT_TRUE(connection.execute(QStringLiteral("DROP TABLE 铃声")));
        ASSERT_TRUE(connection.execute(kCreate));
        RecordSet set;
        set.attach(connection);
        ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声")));
        set.addNew();
        set.setFieldText(QStringLiteral("时间"), QStringLiteral("9:00"));
        ASSERT_TRUE(set.update());
        // The rollback also undoes the DROP and CREATE, so the original row comes back.
        ASSERT_TRUE(connection.rollback());
    }
    EXPECT_EQ(column(QStringLiteral("select * from 铃声"), QStringLiteral("铃声")),
              QStringList({QStringLiteral("上课")}));
}

// A save cut off by a power failure leaves its journal beside the file; the
// next load must still read the timetable as it was before that save.
TEST_F(DatabaseTest, ReadOnlyOpenRecoversFromASaveThatWasCutOff)
{
    makeDatabase({{QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    const QString crashed = path();
    ASSERT_TRUE(LeaveCutOffSave(crashed, kPassword));

    DbConnection connection;
    ASSERT_TRUE(connection.open(crashed, kPassword, DbConnection::Mode::ReadOnly))
        << connection.lastError().toStdString();
    RecordSet set;
    set.attach(connection);
    ASSERT_TRUE(set.open(QStringLiteral("select * from 铃声")));
    EXPECT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.fieldText(QStringLiteral("铃声")), QStringLiteral("上课"));
    // Even a read-only open must roll the journal back and remove it, so the next load finds a
    // plain file.
    EXPECT_FALSE(QFile::exists(crashed + QStringLiteral("-journal")));
}

} // namespace
