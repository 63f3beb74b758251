#include "platform/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString Reason(const QString &step, int error)
{
    return step + QStringLiteral(": ") + qt_error_string(error);
}

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The file a path names, its links followed as far as they go: a link stays
// a link, and the file it leads to is the one replaced.
QString FileBehindLinks(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// A new file beside `target` that no one else made, opened for writing with
// `mode` (less the umask); -1 with errno set when none could be made.
int CreateBeside(const QString &target, mode_t mode, QString *made)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = target + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *made = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

bool SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    errno = syncError;
    return synced;
}

// The rename itself lasts once the folder that holds the file is synced. The
// target is already replaced here: a folder that cannot be synced is no
// failure of the write.
void SyncFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WriteFileWhole(const QString &path, const QByteArray &bytes, FileRights rights, QString *error)
{
    WholeFileWrite file(path, rights);
    return file.write(bytes, error) && file.commit(error);
}

WholeFileWrite::WholeFileWrite(const QString &path, FileRights rights)
    : m_target(FileBehindLinks(path)), m_rights(rights)
{
}

WholeFileWrite::~WholeFileWrite()
{
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
}

bool WholeFileWrite::write(const QByteArray &bytes, QString *error)
{
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }

    struct stat replaced {};
    const bool replaces = ::stat(QFile::encodeName(m_target).constData(), &replaced) == 0;
    // Nothing but its owner reaches the new file until it has its rights.
    const mode_t created = m_rights == FileRights::KeptElseUsual && !replaces ? 0666 : 0600;
    QString temporary;
    const int fd = CreateBeside(m_target, created, &temporary);
    if (fd < 0)
        return Fail(error, Reason(QStringLiteral("cannot make a temporary file beside it"), errno));

    bool rightsSet = true;
    if (m_rights == FileRights::OwnerOnly || (m_rights == FileRights::KeptElseOwnerOnly && !replaces))
        rightsSet = ::fchmod(fd, 0600) == 0;
    else if (replaces)
        rightsSet = ::fchmod(fd, replaced.st_mode & 0777) == 0;

    QString step;
    int reason = 0;
    if (!rightsSet)
        step = QStringLiteral("cannot set the temporary file's rights");
    else if (!WriteAll(fd, bytes))
        step = QStringLiteral("cannot write the temporary file");
    else if (::fsync(fd) != 0)
        step = QStringLiteral("cannot sync the temporary file to the disk");
    if (!step.isEmpty())
        reason = errno;
    if (::close(fd) != 0 && step.isEmpty()) {
        step = QStringLiteral("cannot close the temporary file");
        reason = errno;
    }
    if (!step.isEmpty()) {
        ::unlink(QFile::encodeName(temporary).constData());
        return Fail(error, Reason(step, reason));
    }
    m_temporaryPath = temporary;
    return true;
}

bool WholeFileWrite::commit(QString *error)
{
    if (m_temporaryPath.isEmpty())
        return Fail(error, QStringLiteral("nothing was written"));
    // Again, for whatever changed the file through its name after write().
    if (!SyncFile(m_temporaryPath))
        return Fail(error, Reason(QStringLiteral("cannot sync the temporary file to the disk"), errno));
    if (std::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_target).constData())
        != 0)
        return Fail(error, Reason(QStringLiteral("cannot rename the temporary file over it"), errno));
    m_temporaryPath.clear();
    SyncFolderOf(m_target);
    return true;
}

} // namespace platform
