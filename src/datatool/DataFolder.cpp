/*
 * Builds a new data folder from the sample data. It first checks that the target is absent or a
 * folder and that none of the five entries exist. It then makes, in order, the folder path,
 * week.ini, the two sound folders, the sample MP3s, the database and, when needed, the stored
 * password. Each thing made goes into an Undo list as soon as it exists, and any later failure
 * runs that list. The password is written last, so a settings failure also removes the database
 * keyed with it.
 */
#include "datatool/DataFolder.h"

#include "datatool/DatabasePassword.h"
#include "datatool/SampleData.h"
#include "datatool/ToneWriter.h"
#include "datatool/ToolFailure.h"
#include "platform/Database.h"
#include "platform/Gbk.h"
#include "platform/InstallSettings.h"
#include "state/TimetableDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace datatool {
namespace {

// The entries that make a data folder; none of them may exist beforehand.
QStringList DataFolderEntries()
{
    // The sounds inside 铃声 and 音乐 need no check of their own, because those folders must be absent
    // anyway.
    return {QStringLiteral("week.ini"), TimetableDatabaseFileName(), QStringLiteral("铃声"),
            QStringLiteral("音乐"), QStringLiteral("升旗音乐.mp3")};
}

// A new file readable by its owner only from its first moment.
bool WritePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the open fail when anything, a symlink included, already has this name, and
    // mode 0600 applies from creation.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an error
    // or a zero-byte write ends it with done short.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    // A failed close and a short write both count as failure, and the partial file is removed.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok)
        QFile::remove(path);
    return ok;
}

// The text is a "[week]" header and the sample lines with CRLF line ends, converted to GBK bytes.
QByteArray SettingsFileBytes()
{
    QString text = QStringLiteral("[week]\r\n");
    for (const QString &line : SampleSettings())
        text += line + QStringLiteral("\r\n");
    return platform::ToGbk(text);
}

// Everything after a successful open runs in one transaction; a failure after the open closes the
// connection and deletes the file, and the reason gets the path in front.
bool WriteSampleDatabase(const QString &path, const QString &password, QString *error)
{
    platform::DbConnection connection;
    if (!connection.open(path, password, platform::DbConnection::Mode::Create))
        return Fail(error, connection.lastError());
    const auto failed = [&](const QString &what) {
        const QString reason = what;
        connection.close();
        QFile::remove(path);
        return Fail(error, QStringLiteral("cannot make %1: %2").arg(path, reason));
    };
    if (!connection.beginTransaction()
        || !connection.execute(BellTableCreateStatement())
        || !connection.execute(QStringLiteral("CREATE TABLE 电台(电台 varchar,地址 varchar)")))
        return failed(connection.lastError());

    platform::RecordSet stations;
    stations.attach(connection);
    if (!stations.open(QStringLiteral("select * from 电台")))
        return failed(stations.lastError());
    for (const SampleStation &station : SampleStations()) {
        stations.addNew();
        stations.setFieldText(QStringLiteral("电台"), station.name);
        stations.setFieldText(QStringLiteral("地址"), station.url);
    }
    if (!stations.update())
        return failed(stations.lastError());

    platform::RecordSet bells;
    bells.attach(connection);
    if (!bells.open(QStringLiteral("select * from 铃声")))
        return failed(bells.lastError());
    // Every sample bell gets 曲目 默认, 是 for the five weekday columns and 否 for 周六 and 周日.
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    for (const SampleBell &bell : SampleTimetable()) {
        bells.addNew();
        bells.setFieldText(QStringLiteral("时间"), bell.time);
        bells.setFieldText(QStringLiteral("铃声"), bell.bell);
        bells.setFieldText(QStringLiteral("曲目"), QStringLiteral("默认"));
        for (const char16_t *day : {u"周一", u"周二", u"周三", u"周四", u"周五"})
            bells.setFieldText(QString::fromUtf16(day), yes);
        bells.setFieldText(QStringLiteral("周六"), no);
        bells.setFieldText(QStringLiteral("周日"), no);
    }
    if (!bells.update())
        return failed(bells.lastError());
    if (!connection.commit())
        return failed(connection.lastError());
    return true;
}

// Removes, last first, what this run made, so that a failed run leaves the
// disk as it found it.
class Undo
{
public:
    void file(const QString &path) { m_made.append({path, false}); }
    void folder(const QString &path) { m_made.append({path, true}); }
    // Walking backward removes a file before the folder that holds it and a nested folder before
    // its parent; removeRecursively takes a folder's contents with it. Clearing makes a second run
    // do nothing.
    void run()
    {
        for (qsizetype i = m_made.size() - 1; i >= 0; --i) {
            if (m_made[i].second)
                QDir(m_made[i].first).removeRecursively();
            else
                QFile::remove(m_made[i].first);
        }
        m_made.clear();
    }

private:
    // Each entry is a path, with true for a folder and false for a file.
    QList<QPair<QString, bool>> m_made;
};

} // namespace

bool CreateDataFolder(const QString &dirArgument, QString *error)
{
    // The argument is resolved once, so every path and message below uses the same absolute path.
    const QString dir = QFileInfo(dirArgument).absoluteFilePath();
    const QFileInfo dirInfo(dir);
    if (dirInfo.exists() && !dirInfo.isDir())
        return Fail(error, QStringLiteral("%1 exists and is not a folder").arg(dir));
    for (const QString &entry : DataFolderEntries()) {
        const QFileInfo info(dir + u'/' + entry);
        // isSymLink is checked too because exists follows links, and a dangling link would pass as
        // absent.
        if (info.exists() || info.isSymLink())
            return Fail(error, QStringLiteral("%1 already holds %2; nothing was changed")
                                   .arg(dir, entry));
    }

    QString password = platform::InstallSetting(kPasswordKey);
    const bool newPassword = password.isEmpty();
    if (newPassword)
        password = RandomDatabasePassword();

    Undo undo;
    if (!dirInfo.exists()) {
        // The topmost folder that mkpath makes is the one to remove again.
        QString top = dir;
        // Walks up until the parent exists: for /a/b/c with only /a present, top ends as /a/b, the
        // first folder mkpath creates.
        while (!QFileInfo::exists(QFileInfo(top).absolutePath()))
            top = QFileInfo(top).absolutePath();
        if (!QDir().mkpath(dir))
            return Fail(error, QStringLiteral("cannot make the folder %1").arg(dir));
        // A folder that existed before is never recorded, so undo never removes it.
        undo.folder(top);
    }
    const auto failed = [&](const QString &reason) {
        undo.run();
        return Fail(error, reason);
    };

    const QString settingsPath = dir + QStringLiteral("/week.ini");
    if (!WritePrivateFile(settingsPath, SettingsFileBytes()))
        return failed(QStringLiteral("cannot write %1").arg(settingsPath));
    undo.file(settingsPath);

    for (const QString &folder : {QStringLiteral("铃声"), QStringLiteral("音乐")}) {
        if (!QDir(dir).mkdir(folder))
            return failed(QStringLiteral("cannot make the folder %1/%2").arg(dir, folder));
        undo.folder(dir + u'/' + folder);
    }
    // Sample sound paths lie in 铃声, 音乐 or the folder itself, so the subfolders are made first.
    for (const SampleSound &sound : SampleSounds()) {
        const QString path = dir + u'/' + sound.path;
        if (!WriteTonesMp3(path, sound.tones))
            return failed(QStringLiteral("cannot write %1").arg(path));
        undo.file(path);
    }

    const QString databasePath = dir + u'/' + TimetableDatabaseFileName();
    QString reason;
    if (!WriteSampleDatabase(databasePath, password, &reason))
        return failed(reason);
    undo.file(databasePath);

    // Only a newly made password is stored; an existing one already matches the database.
    if (newPassword && !platform::WriteInstallSetting(kPasswordKey, password))
        return failed(QStringLiteral("cannot write the database password to %1")
                          .arg(platform::InstallSettingsPath()));
    return true;
}

} // namespace datatool
