#pragma once

#include <QByteArray>
#include <QString>

// Files written whole: the bytes go to a temporary file beside the target,
// reach the disk there, and the temporary file replaces the target in one
// rename. The target is always the old file or the whole new one, never a
// part of one, whatever cuts the write off (a full disk, a crash, the power).
// A link as the target is followed: the file it leads to is replaced and the
// link stays.
namespace platform {

// Who may read and write the file written.
enum class FileRights {
    // Its owner alone (0600), from before its first byte, whatever rights a
    // file it replaces had: it holds the database or its password.
    OwnerOnly,
    // The rights of the file it replaces; a new file its owner's alone.
    KeptElseOwnerOnly,
    // The rights of the file it replaces; a new file those of any file the
    // program makes (0666 less the umask).
    KeptElseUsual,
};

// Writes `bytes` as the whole file at `path`. False, with the reason in
// `error` (when given), when it could not: the file at `path` is then as it
// was and no temporary file is left.
bool WriteFileWhole(const QString &path, const QByteArray &bytes, FileRights rights,
                    QString *error = nullptr);

// A whole-file write in two steps, for a writer that checks or changes the
// new file through its name (a database opened on it) before it replaces the
// target: write() puts the bytes in the temporary file, temporaryPath() names
// it, and commit() replaces the target with it. A write not committed leaves
// the target as it was, and its temporary file is removed with the object.
class WholeFileWrite
{
public:
    WholeFileWrite(const QString &path, FileRights rights);
    ~WholeFileWrite();
    WholeFileWrite(const WholeFileWrite &) = delete;
    WholeFileWrite &operator=(const WholeFileWrite &) = delete;

    // Makes the temporary file and writes `bytes` into it, to the disk.
    bool write(const QByteArray &bytes, QString *error = nullptr);
    // The temporary file after a write() that succeeded; empty otherwise.
    QString temporaryPath() const { return m_temporaryPath; }
    // Puts the temporary file, as it is now, on the disk and renames it over
    // the target, then makes the rename itself last. False when the file
    // could not be synced or renamed: the target is then as it was.
    bool commit(QString *error = nullptr);

private:
    QString m_target;
    FileRights m_rights;
    QString m_temporaryPath;
};

} // namespace platform
