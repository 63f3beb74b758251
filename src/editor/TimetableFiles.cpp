#include "editor/TimetableFiles.h"

#include "platform/Database.h"
#include "platform/FileDialog.h"
#include "platform/FileWrite.h"
#include "platform/MessageBox.h"
#include "state/MainWindow.h"
#include "state/Reload.h"
#include "state/TimetableDatabase.h"

#include <QFile>

#include <cstdio>

namespace {

const QString kTimetableFileFilter = QStringLiteral("作息表文件|*.zxb");

QWidget *DialogOwner()
{
    return mainWindowExists() ? &mainWindow() : nullptr;
}

void Tell(const QString &text)
{
    platform::ShowMessage(text, platform::MessageIcon::Exclamation);
}

// The whole file, or nothing when it cannot be read or is empty: neither a
// backup nor the database may be replaced by nothing.
bool ReadWholeFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError && !bytes->isEmpty();
}

enum class Check { Accepted, NotOpened, BadTimetable };

// The test that the timetable load makes of the database file: it opens with
// the installation's password, and the query on table "铃声" runs and gives
// the columns "时间", "铃声", "曲目" first.
Check CheckTimetableDatabase(const QString &path)
{
    platform::DbConnection connection;
    if (!connection.open(path, DatabasePassword(), platform::DbConnection::Mode::ReadOnly))
        return Check::NotOpened;
    platform::RecordSet timetable;
    timetable.attach(connection);
    if (!timetable.open(QStringLiteral("select * from 铃声 order by 时间")))
        return Check::BadTimetable;
    const QStringList leading = {QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目")};
    for (int column = 0; column < leading.size(); ++column) {
        if (timetable.fieldName(column) != leading[column])
            return Check::BadTimetable;
    }
    return Check::Accepted;
}

// A journal beside the database is what a write cut off by a crash left: the
// old file is half written until the journal is played back into it, and
// played back into a new file that took the old one's place, it would damage
// that one. Before the database is replaced, the old file is brought back to
// its last whole state (opening it plays the journal back and removes it).
// The play-back copies the journal's pages back as they were written,
// without the key: the journal of a database that the installation's
// password does not open is played back and removed all the same, though
// the open then fails. A journal still there then (one that could not be
// played back: the file cannot be written now, or another connection holds
// it) is set aside for the replacement. A replacement that fails puts it
// back, so that the old database stays recoverable; one that succeeds drops
// it.
class OldJournal
{
public:
    explicit OldJournal(const QString &databasePath)
        : m_journal(databasePath + QStringLiteral("-journal"))
        , m_setAside(databasePath + QStringLiteral("-journal.replaced"))
    {
        if (!QFile::exists(m_journal))
            return;
        platform::DbConnection old;
        old.open(databasePath, DatabasePassword(), platform::DbConnection::Mode::ReadOnly);
        old.close();
        if (QFile::exists(m_journal))
            m_isSetAside = std::rename(QFile::encodeName(m_journal).constData(),
                                    QFile::encodeName(m_setAside).constData())
                           == 0;
    }
    ~OldJournal()
    {
        if (m_isSetAside)
            std::rename(QFile::encodeName(m_setAside).constData(), QFile::encodeName(m_journal).constData());
    }
    OldJournal(const OldJournal &) = delete;
    OldJournal &operator=(const OldJournal &) = delete;

    // False when a journal is still in the database's place: the database
    // must then not be replaced.
    bool isClear() const { return m_isSetAside || !QFile::exists(m_journal); }

    // The database was replaced: the journal belongs to no file any more.
    void drop()
    {
        if (m_isSetAside)
            QFile::remove(m_setAside);
        m_isSetAside = false;
    }

private:
    QString m_journal;
    QString m_setAside;
    bool m_isSetAside = false;
};

} // namespace

void BackupTimetable()
{
    const QString target =
        platform::FileDialog::getSaveFileName(DialogOwner(), QString(), kTimetableFileFilter);
    if (target.isEmpty())
        return;

    QByteArray bytes;
    if (!ReadWholeFile(TimetableDatabasePath(), &bytes)) {
        Tell(QStringLiteral("无法读取作息表数据库，没有写备份文件。"));
        return;
    }
    // The chosen file is replaced in one step by the whole copy, or left as
    // it was. The copy carries the database password and the timetable: it
    // is its owner's alone, like the database, whatever rights a file it
    // replaces had, and from before its first byte is written.
    if (!platform::WriteFileWhole(target, bytes, platform::FileRights::OwnerOnly))
        Tell(QStringLiteral("无法写入备份文件：") + target);
}

void LoadTimetableFile()
{
    const QString source =
        platform::FileDialog::getOpenFileName(DialogOwner(), QString(), kTimetableFileFilter);
    if (source.isEmpty())
        return;

    QByteArray bytes;
    if (!ReadWholeFile(source, &bytes)) {
        Tell(QStringLiteral("无法读取所选的作息表文件，作息表没有改变。"));
        return;
    }

    // The new database is written beside the old one and checked there; only
    // a file that the load accepts takes the database's place, in one rename,
    // so that a refused file leaves the program able to start. It is its
    // owner's alone, as the database is.
    const QString databasePath = TimetableDatabasePath();
    OldJournal journal(databasePath);
    platform::WholeFileWrite copy(databasePath, platform::FileRights::OwnerOnly);
    if (!journal.isClear() || !copy.write(bytes)) {
        Tell(QStringLiteral("无法写入作息表数据库，作息表没有改变。"));
        return;
    }

    switch (CheckTimetableDatabase(copy.temporaryPath())) {
    case Check::Accepted:
        break;
    case Check::NotOpened:
        Tell(QStringLiteral("所选文件不是作息表文件，或它的数据库密码与本机的不同，作息表没有改变。"));
        return;
    case Check::BadTimetable:
        Tell(QStringLiteral("所选文件中的作息表（表“铃声”）不合法，作息表没有改变。"));
        return;
    }

    if (!copy.commit()) {
        Tell(QStringLiteral("无法写入作息表数据库，作息表没有改变。"));
        return;
    }
    journal.drop();
    ReloadSystem();
}

void ResetSystem()
{
    ReloadSystem();
}
