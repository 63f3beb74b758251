/*
 * Exercises WriteFileWhole and the two-step WholeFileWrite on files in a temporary folder,
 * checking the bytes, the permission bits and the folder listing after each write. Every test runs
 * with umask 022, set in SetUp and put back in TearDown, so a file made with the usual rights is
 * expected as 0644. The put helper seeds a target through WriteFileWhole itself and then forces
 * its mode with chmod, so later steps start from known rights. The listing taken after a write
 * shows whether a temporary file was left beside the target.
 */
#include "platform/FileWrite.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileRights;
using platform::WholeFileWrite;
using platform::WriteFileWhole;

namespace {

// Whole contents of path, or an empty array when it cannot be opened, so a missing file and an
// empty file read alike.
QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Permission bits of path: st_mode masked with 07777 drops the file-type bits, and 0 means stat
// failed. Since stat follows links, a link reports the rights of the file it leads to.
mode_t Mode(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class FileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A fixed mask keeps the expected 0644 for a new file independent of the environment the
        // tests run in; the old mask is kept to be put back.
        m_oldMask = ::umask(022);
    }
    void TearDown() override { ::umask(m_oldMask); }

    // The default name is not ASCII, so every write also goes through file-name encoding.
    QString path(const QString &name = QStringLiteral("铃声.xls")) const { return m_dir.filePath(name); }
    // Folders are not listed, which is why a folder with the target's name never shows here;
    // QDir::System adds entries such as broken links.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::System); }
    void put(const QString &file, const QByteArray &bytes, mode_t mode)
    {
        // An ASSERT inside this void helper returns only from the helper; gtest still records the
        // failure.
        ASSERT_TRUE(WriteFileWhole(file, bytes, FileRights::KeptElseUsual));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
    }

    QTemporaryDir m_dir;
    mode_t m_oldMask = 022;
};

} // namespace

TEST_F(FileWriteTest, WritesANewFileAndReplacesAnOldOneWithNothingLeftBeside)
{
    QString error;
    ASSERT_TRUE(WriteFileWhole(path(), QByteArrayLiteral("first upload"), FileRights::KeptElseUsual, &error))
        << error.toStdString();
    EXPECT_EQ(Bytes(path()), QByteArrayLiteral("first upload"));
    ASSERT_TRUE(WriteFileWhole(path(), QByteArrayLiteral("second"), FileRights::KeptElseUsual, &error))
        << error.toStdString();
    EXPECT_EQ(Bytes(path()), QByteArrayLiteral("second"));
    ASSERT_TRUE(WriteFileWhole(path(), QByteArray(), FileRights::KeptElseUsual));
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    // Only the target is in the folder: none of the three writes left a temporary file.
    EXPECT_EQ(files(), QStringList({QStringLiteral("铃声.xls")}));
}

// A write cut off (a full disk) or a target that cannot be replaced leaves
// the old file whole, says why, and leaves no temporary file.
TEST_F(FileWriteTest, FailedWriteLeavesTheOldFileAsItWas)
{
    put(path(), QByteArrayLiteral("the timetable of last week"), 0644);
    {
        // The limit holds only inside this block; isSet is checked first, so a limit that could
        // not be set is not taken for a write that failed.
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.isSet());
        QString error;
        EXPECT_FALSE(WriteFileWhole(path(), QByteArray(4096, 'x'), FileRights::KeptElseUsual, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(Bytes(path()), QByteArrayLiteral("the timetable of last week"));
    // The old file keeps its 0644 as well as its bytes.
    EXPECT_EQ(Mode(path()), 0644u);
    EXPECT_EQ(files(), QStringList({QStringLiteral("铃声.xls")}));

    // A folder where the file should be: the rename over it fails.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("语音.wav")));
    // A fresh error string, so the message checked below comes from the rename step alone.
    QString error;
    EXPECT_FALSE(WriteFileWhole(path(QStringLiteral("语音.wav")), QByteArrayLiteral("RIFF"),
                                FileRights::KeptElseUsual, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("rename"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("语音.wav"))).isDir());
    // The listing still holds only the seeded file, so the failed rename left no temporary file
    // behind.
    EXPECT_EQ(files(), QStringList({QStringLiteral("铃声.xls")}));

    // A folder that is not there.
    EXPECT_FALSE(WriteFileWhole(path(QStringLiteral("nowhere/week.ini")), QByteArrayLiteral("x"),
                                FileRights::KeptElseOwnerOnly, &error));
    // With the parent folder missing, the call fails and sets an error text.
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileWriteTest, RightsAreTheOwnersAloneOrThoseOfTheFileReplaced)
{
    // Each row gives the rights asked for, the mode of the file already there and the mode
    // expected afterwards.
    const struct {
        const char *name;
        FileRights rights;
        mode_t before; // 0: no file before
        // For a new file under KeptElseUsual this is 0666 less the umask 022, which gives 0644.
        mode_t after;
    } cases[] = {
        {"owner only, new", FileRights::OwnerOnly, 0, 0600},
        {"owner only over a file all could read", FileRights::OwnerOnly, 0644, 0600},
        {"kept, new: owner only", FileRights::KeptElseOwnerOnly, 0, 0600},
        {"kept", FileRights::KeptElseOwnerOnly, 0640, 0640},
        {"kept, new: as any new file", FileRights::KeptElseUsual, 0, 0644},
        {"kept over a file of the owner alone", FileRights::KeptElseUsual, 0600, 0600},
        {"kept over an executable", FileRights::KeptElseUsual, 0755, 0755},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to a file named after the case, so no case sees another case's target.
        const QString file = path(QString::fromUtf8(c.name));
        if (c.before)
            put(file, QByteArrayLiteral("old"), c.before);
        ASSERT_TRUE(WriteFileWhole(file, QByteArrayLiteral("new"), c.rights));
        EXPECT_EQ(Bytes(file), QByteArrayLiteral("new"));
        // On a mismatch the actual mode is printed in octal, to compare with the table.
        EXPECT_EQ(Mode(file), c.after) << std::oct << Mode(file);
    }
}

// A link stays a link: the file it leads to takes the bytes.
TEST_F(FileWriteTest, LinkIsFollowedToTheFileItLeadsTo)
{
    put(path(QStringLiteral("week.ini")), QByteArrayLiteral("old"), 0640);
    // link.ini is a symbolic link to week.ini.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("week.ini")), path(QStringLiteral("link.ini"))));
    ASSERT_TRUE(WriteFileWhole(path(QStringLiteral("link.ini")), QByteArrayLiteral("new"),
                               FileRights::KeptElseOwnerOnly));
    // The link was not replaced by a regular file, and under KeptElseOwnerOnly the file it leads
    // to kept its 0640.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.ini"))).isSymLink());
    EXPECT_EQ(Bytes(path(QStringLiteral("week.ini"))), QByteArrayLiteral("new"));
    EXPECT_EQ(Mode(path(QStringLiteral("week.ini"))), 0640u);
}

// The two-step form: what is done to the temporary file through its name
// before the commit is what replaces the target; without a commit the target
// stays and the temporary file goes.
TEST_F(FileWriteTest, TwoStepWriteReplacesOnlyOnCommit)
{
    put(path(QStringLiteral("sys.mdb")), QByteArrayLiteral("old database"), 0600);
    {
        // While this object lives, its temporary file sits beside the target, so the folder holds
        // two files.
        WholeFileWrite copy(path(QStringLiteral("sys.mdb")), FileRights::OwnerOnly);
        ASSERT_TRUE(copy.write(QByteArrayLiteral("copy")));
        EXPECT_EQ(files().size(), 2);
        EXPECT_EQ(Bytes(copy.temporaryPath()), QByteArrayLiteral("copy"));
    }
    // The object went out of scope without a commit: the target is untouched and the temporary
    // file is gone.
    EXPECT_EQ(Bytes(path(QStringLiteral("sys.mdb"))), QByteArrayLiteral("old database"));
    EXPECT_EQ(files(), QStringList({QStringLiteral("sys.mdb")}));

    WholeFileWrite copy(path(QStringLiteral("sys.mdb")), FileRights::OwnerOnly);
    // A commit before any write is refused.
    EXPECT_FALSE(copy.commit()) << "nothing written yet";
    ASSERT_TRUE(copy.write(QByteArrayLiteral("copy")));
    {
        // Bytes appended through a second handle before the commit become part of what the commit
        // installs.
        QFile changed(copy.temporaryPath());
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write(" re-encrypted");
    }
    ASSERT_TRUE(copy.commit());
    // After the commit temporaryPath is empty, since the temporary file has become the target.
    EXPECT_TRUE(copy.temporaryPath().isEmpty());
    EXPECT_EQ(Bytes(path(QStringLiteral("sys.mdb"))), QByteArrayLiteral("copy re-encrypted"));
    EXPECT_EQ(Mode(path(QStringLiteral("sys.mdb"))), 0600u);
    EXPECT_EQ(files(), QStringList({QStringLiteral("sys.mdb")}));
}
