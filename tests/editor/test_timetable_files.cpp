#include "editor/TimetableFiles.h"

#include "platform/Database.h"
#include "platform/FileDialog.h"
#include "platform/InstallSettings.h"
#include "support/DatabaseFiles.h"
#include "support/FileSizeLimit.h"
#include "support/FolderSnapshot.h"
#include "support/Recorders.h"
#include "support/SystemFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that not even root may replace while this lives (the file system's
// immutable flag), where the file system and the process's rights allow it.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString &path) : m_path(QFile::encodeName(path)) { m_error = setFlag(true); }
    ~ImmutableFile()
    {
        if (isSet())
            setFlag(false);
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool isSet() const { return m_error == 0; }
    // The kernel refuses the flag: the process lacks CAP_LINUX_IMMUTABLE
    // (EPERM), or the file system has no such flag (the others).
    bool isRefusedByTheKernel() const
    {
        return m_error == EPERM || m_error == ENOTTY || m_error == EOPNOTSUPP || m_error == EINVAL;
    }
    const char *error() const { return std::strerror(m_error); }

private:
    // 0, or the errno of the step that failed.
    int setFlag(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int flags = 0;
        int error = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        if (error == 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            error = errno;
        ::close(fd);
        return error;
    }

    QByteArray m_path;
    int m_error = 0;
};

class TimetableFilesTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        keepLoadsOffline();
        ASSERT_TRUE(m_elsewhere.isValid());
        ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir,
                                           {{QStringLiteral("8:00:00"), QStringLiteral("预备")},
                                            {QStringLiteral("8:10:00"), QStringLiteral("上课")}},
                                           {{QStringLiteral("电台一"), QStringLiteral("http://a.invalid/1")}}));
    }
    void TearDown() override
    {
        platform::FileDialog::setNextFileName(QString()); // none left over for the next test
        SystemFixture::TearDown();
    }

    QString databasePath() const { return dataPath(QStringLiteral("sys.mdb")); }
    QString elsewhere(const QString &name) const { return m_elsewhere.filePath(name); }

    QTemporaryDir m_elsewhere;
    RecordingMessageBox m_messages;
    RecordingExit m_exit;
};

TEST_F(TimetableFilesTest, BackupThenLoadGivesBackTheDatabaseByteForByte)
{
    const QByteArray original = FileBytes(databasePath());
    const QString backup = elsewhere(QStringLiteral("周一作息.zxb"));
    platform::FileDialog::setNextFileName(backup);
    BackupTimetable();
    EXPECT_EQ(FileBytes(backup), original);

    // Another timetable takes the database's place meanwhile, one that all
    // could read.
    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, {{QStringLiteral("9:00:00"), QStringLiteral("别的")}}));
    ASSERT_NE(FileBytes(databasePath()), original);
    ASSERT_EQ(::chmod(QFile::encodeName(databasePath()).constData(), 0644), 0);

    platform::FileDialog::setNextFileName(backup);
    LoadTimetableFile();

    EXPECT_EQ(FileBytes(databasePath()), original);
    EXPECT_TRUE(m_messages.shown.isEmpty());
    // The loaded database is its owner's alone, as every database is.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(databasePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << (status.st_mode & 07777);
    // The system was reloaded from the loaded file.
    EXPECT_EQ(appState().timetableBells, QStringList({QStringLiteral("预备"), QStringLiteral("上课")}));
    EXPECT_EQ(appState().stationNames, QStringList({QStringLiteral("电台一")}));
    EXPECT_EQ(m_window->TimetableListGrid->gridRowCount(), 3);
    // No copy is left beside the database.
    EXPECT_EQ(QDir(appState().dataDir).entryList(QDir::Files),
              QStringList({QStringLiteral("sys.mdb")}));
}

// A file that the load would not accept never takes the database's place:
// the program keeps a database it can start with.
TEST_F(TimetableFilesTest, LoadRefusesFilesTheTimetableLoadWouldNotAccept)
{
    const QString station = QStringLiteral("CREATE TABLE 电台(电台 varchar,地址 varchar)");
    const QString weekdays = QStringLiteral(
        "周一 varchar,周二 varchar,周三 varchar,周四 varchar,周五 varchar,周六 varchar,周日 varchar");
    const struct {
        const char *name;
        std::function<void(const QString &)> make;
    } cases[] = {
        {"another password",
         [&](const QString &path) {
             ASSERT_TRUE(WriteRawDatabase(path, QStringLiteral("7654321"),
                                          {QStringLiteral("CREATE TABLE 铃声(时间 datetime,铃声 varchar,"
                                                          "曲目 varchar,%1)")
                                               .arg(weekdays),
                                           station}));
         }},
        {"not a database",
         [&](const QString &path) {
             WriteBytes(path, QByteArray("Standard Jet DB\0 not what this system keeps", 44).repeated(40));
         }},
        {"columns out of order",
         [&](const QString &path) {
             ASSERT_TRUE(WriteRawDatabase(path, TestDatabasePassword(),
                                          {QStringLiteral("CREATE TABLE 铃声(铃声 varchar,时间 datetime,"
                                                          "曲目 varchar,%1)")
                                               .arg(weekdays),
                                           station}));
         }},
        {"no timetable table",
         [&](const QString &path) { ASSERT_TRUE(WriteRawDatabase(path, TestDatabasePassword(), {station})); }},
        {"empty file", [&](const QString &path) { WriteBytes(path, QByteArray()); }},
        {"missing file", [](const QString &) {}},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString chosen = elsewhere(QStringLiteral("%1.zxb").arg(QString::fromUtf8(c.name)));
        c.make(chosen);
        const FolderSnapshot before = Snapshot(appState().dataDir);
        const QStringList bellsBefore = appState().timetableBells;
        m_messages.shown.clear();

        platform::FileDialog::setNextFileName(chosen);
        LoadTimetableFile();

        EXPECT_TRUE(Snapshot(appState().dataDir) == before);
        ASSERT_EQ(m_messages.shown.size(), 1);
        EXPECT_TRUE(m_messages.shown[0].text.contains(QStringLiteral("作息表没有改变")))
            << m_messages.shown[0].text.toStdString();
        EXPECT_EQ(appState().timetableBells, bellsBefore);
    }
}

TEST_F(TimetableFilesTest, BackupFromAnotherInstallationLoadsOnlyUnderItsPassword)
{
    const QString foreign = elsewhere(QStringLiteral("别校.zxb"));
    ASSERT_TRUE(WriteTimetableDatabase(m_elsewhere.path(), {{QStringLiteral("7:30:00"), QStringLiteral("早读")}}));
    ASSERT_TRUE(QFile::rename(elsewhere(QStringLiteral("sys.mdb")), foreign));

    platform::WriteInstallSetting(QStringLiteral("database_password"), QStringLiteral("1357924"));
    const FolderSnapshot before = Snapshot(appState().dataDir);
    platform::FileDialog::setNextFileName(foreign);
    LoadTimetableFile();
    EXPECT_TRUE(Snapshot(appState().dataDir) == before);
    EXPECT_EQ(m_messages.shown.size(), 1);

    // Configured with the password the file carries, the installation takes it.
    platform::WriteInstallSetting(QStringLiteral("database_password"), QStringLiteral("2468135"));
    platform::FileDialog::setNextFileName(foreign);
    LoadTimetableFile();
    EXPECT_EQ(FileBytes(databasePath()), FileBytes(foreign));
    EXPECT_EQ(appState().timetableBells, QStringList({QStringLiteral("早读")}));
}

TEST_F(TimetableFilesTest, CancelledDialogsWriteNothingAndLoadNothing)
{
    const FolderSnapshot data = Snapshot(appState().dataDir);
    const FolderSnapshot other = Snapshot(m_elsewhere.path());
    appState().timetableBells.clear();

    platform::FileDialog::setNextFileName(QString());
    BackupTimetable();
    platform::FileDialog::setNextFileName(QString());
    LoadTimetableFile();

    EXPECT_TRUE(Snapshot(appState().dataDir) == data);
    EXPECT_TRUE(Snapshot(m_elsewhere.path()) == other);
    EXPECT_TRUE(appState().timetableBells.isEmpty()) << "a cancelled load does not reload";
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

// A backup carries the database password and the whole timetable: like the
// database it is its owner's alone, also where it replaces a file that all
// could read.
TEST_F(TimetableFilesTest, BackupIsReadableByItsOwnerOnly)
{
    const QString fresh = elsewhere(QStringLiteral("新备份.zxb"));
    const QString replaced = elsewhere(QStringLiteral("旧备份.zxb"));
    WriteBytes(replaced, QByteArrayLiteral("the backup of last week"));
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0644), 0);

    for (const QString &backup : {fresh, replaced}) {
        SCOPED_TRACE(backup.toStdString());
        platform::FileDialog::setNextFileName(backup);
        BackupTimetable();
        EXPECT_EQ(FileBytes(backup), FileBytes(databasePath()));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << std::oct << (status.st_mode & 07777);
    }
    EXPECT_TRUE(m_messages.shown.isEmpty());
}

TEST_F(TimetableFilesTest, BackupOfAnUnreadableDatabaseLeavesTheChosenFileAsItWas)
{
    const QString backup = elsewhere(QStringLiteral("上周.zxb"));
    WriteBytes(backup, QByteArrayLiteral("the backup of last week"));

    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty database" : "missing database");
        QFile::remove(databasePath());
        if (empty)
            WriteBytes(databasePath(), QByteArray());
        m_messages.shown.clear();

        platform::FileDialog::setNextFileName(backup);
        BackupTimetable();

        EXPECT_EQ(FileBytes(backup), QByteArrayLiteral("the backup of last week"));
        EXPECT_EQ(m_messages.shown.size(), 1);
    }
}

// A save cut off by a crash leaves the old database half written, its
// journal beside it. A load whose copy cannot be written whole leaves that
// database recoverable: it opens afterwards with its rows. A load that
// succeeds leaves no journal that an open would play into the new database.
TEST_F(TimetableFilesTest, LoadKeepsTheOldDatabaseOfACutOffSaveRecoverable)
{
    const QList<BellRow> oldRows = ReadBellRows(appState().dataDir);
    ASSERT_EQ(oldRows.size(), 2);
    ASSERT_TRUE(WriteTimetableDatabase(m_elsewhere.path(), {{QStringLiteral("9:00:00"), QStringLiteral("别的")}}));
    const QString backup = elsewhere(QStringLiteral("sys.mdb"));

    ASSERT_TRUE(LeaveCutOffSave(databasePath(), TestDatabasePassword()));
    {
        // The copy is cut off by a full disk.
        FileSizeLimit fullDisk(rlim_t(QFileInfo(backup).size() / 2));
        ASSERT_TRUE(fullDisk.isSet());
        platform::FileDialog::setNextFileName(backup);
        LoadTimetableFile();
    }
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_TRUE(m_messages.shown[0].text.contains(QStringLiteral("作息表没有改变")));
    EXPECT_EQ(ReadBellRows(appState().dataDir), oldRows);

    ASSERT_TRUE(WriteTimetableDatabase(appState().dataDir, oldRows));
    ASSERT_TRUE(LeaveCutOffSave(databasePath(), TestDatabasePassword()));
    m_messages.shown.clear();
    platform::FileDialog::setNextFileName(backup);
    LoadTimetableFile();
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_EQ(QDir(appState().dataDir).entryList(QDir::Files), QStringList({QStringLiteral("sys.mdb")}));
    EXPECT_EQ(ReadBellRows(appState().dataDir), (QList<BellRow>{{QStringLiteral("09:00:00"), QStringLiteral("别的")}}));
    EXPECT_EQ(FileBytes(databasePath()), FileBytes(backup));
    EXPECT_EQ(appState().timetableBells, QStringList({QStringLiteral("别的")}));
}

// The copy is written and accepted, but the database of a cut-off save
// cannot be replaced (not even root may replace a file with the immutable
// flag): the journal set aside for the replacement is put back, and the old
// database opens afterwards with its rows.
TEST_F(TimetableFilesTest, LoadThatCannotReplaceTheDatabaseKeepsItRecoverable)
{
    const QList<BellRow> oldRows = ReadBellRows(appState().dataDir);
    ASSERT_TRUE(WriteTimetableDatabase(m_elsewhere.path(), {{QStringLiteral("9:00:00"), QStringLiteral("别的")}}));
    ASSERT_TRUE(LeaveCutOffSave(databasePath(), TestDatabasePassword()));
    {
        ImmutableFile immutable(databasePath());
        if (immutable.isRefusedByTheKernel())
            GTEST_SKIP() << "the immutable flag cannot be set on " << databasePath().toStdString() << ": "
                         << immutable.error()
                         << " (setting it takes CAP_LINUX_IMMUTABLE, as root has, on a file system that has the flag)";
        ASSERT_TRUE(immutable.isSet()) << "setting the immutable flag failed: " << immutable.error();
        platform::FileDialog::setNextFileName(elsewhere(QStringLiteral("sys.mdb")));
        LoadTimetableFile();
    }
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, QStringLiteral("无法写入作息表数据库，作息表没有改变。"));
    EXPECT_TRUE(QFile::exists(databasePath() + QStringLiteral("-journal")));
    EXPECT_EQ(ReadBellRows(appState().dataDir), oldRows);
}

// A journal that the open before the replacement cannot play back (another
// connection holds the database) and that cannot be set aside either (a
// folder stands in its way) refuses the load as a failed write does: a new
// file in the database's place would have the old one's journal played into
// it. The old database keeps its journal and, once free, opens with its rows.
TEST_F(TimetableFilesTest, LoadRefusesAJournalItCannotSetAside)
{
    const QList<BellRow> oldRows = ReadBellRows(appState().dataDir);
    ASSERT_TRUE(WriteTimetableDatabase(m_elsewhere.path(), {{QStringLiteral("9:00:00"), QStringLiteral("别的")}}));
    ASSERT_TRUE(LeaveCutOffSave(databasePath(), TestDatabasePassword()));
    const QString journal = databasePath() + QStringLiteral("-journal");
    const QByteArray journalBytes = FileBytes(journal);
    const QByteArray oldDatabase = FileBytes(databasePath());

    // The holder opens the database while its journal is away, so that it
    // does not play it back, and keeps every other connection out.
    const QString away = elsewhere(QStringLiteral("journal-away"));
    ASSERT_TRUE(QFile::rename(journal, away));
    platform::DbConnection holder;
    ASSERT_TRUE(holder.open(databasePath(), TestDatabasePassword(), platform::DbConnection::Mode::ReadWrite));
    ASSERT_TRUE(holder.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    ASSERT_TRUE(QFile::rename(away, journal));
    ASSERT_TRUE(QDir().mkdir(databasePath() + QStringLiteral("-journal.replaced")));

    platform::FileDialog::setNextFileName(elsewhere(QStringLiteral("sys.mdb")));
    LoadTimetableFile();

    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, QStringLiteral("无法写入作息表数据库，作息表没有改变。"));
    EXPECT_TRUE(appState().timetableBells.isEmpty()) << "a refused load does not reload";
    ASSERT_TRUE(holder.rollback());
    holder.close();
    EXPECT_EQ(FileBytes(databasePath()), oldDatabase);
    EXPECT_EQ(FileBytes(journal), journalBytes);
    EXPECT_EQ(ReadBellRows(appState().dataDir), oldRows);
}

TEST_F(TimetableFilesTest, MenuItemsRunTheirHandlers)
{
    writeSettings({QStringLiteral("打铃状态=1")});

    // "重置系统" with nothing changed on disk rebuilds the same timetable, and
    // the bell clock runs because the settings say so.
    m_window->ResetSystemItem->trigger();
    EXPECT_EQ(appState().timetableBells, QStringList({QStringLiteral("预备"), QStringLiteral("上课")}));
    EXPECT_EQ(m_window->BellClockTimer->period(), 1000);
    writeSettings({QStringLiteral("打铃状态=0")});
    ResetSystem();
    EXPECT_EQ(m_window->BellClockTimer->period(), 0);
    EXPECT_EQ(appState().timetableBells, QStringList({QStringLiteral("预备"), QStringLiteral("上课")}));

    const QString backup = elsewhere(QStringLiteral("菜单.zxb"));
    platform::FileDialog::setNextFileName(backup);
    m_window->BackupTimetableItem->trigger();
    EXPECT_EQ(FileBytes(backup), FileBytes(databasePath()));

    ASSERT_TRUE(WriteTimetableDatabase(m_elsewhere.path(), {{QStringLiteral("7:30:00"), QStringLiteral("早读")}}));
    platform::FileDialog::setNextFileName(elsewhere(QStringLiteral("sys.mdb")));
    m_window->LoadTimetableFileItem->trigger();
    EXPECT_EQ(appState().timetableBells, QStringList({QStringLiteral("早读")}));
}

} // namespace
