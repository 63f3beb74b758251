/*
 * Builds a FolderSnapshot by walking every entry under a folder, hidden ones and sub-folders
 * included, sorting the paths, then reading each file's bytes and modification time in that sorted
 * order.
 */
#include "support/FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

FolderSnapshot Snapshot(const QString &dir)
{
    FolderSnapshot snapshot;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        snapshot.entries.append(it.next());
    // Sorting makes two snapshots of the same folder compare equal whatever order the iterator
    // yields; the three lists stay aligned by index because they are filled from the sorted list.
    snapshot.entries.sort();
    for (const QString &path : snapshot.entries) {
        QFile file(path);
        // A folder or an unreadable file gets an empty byte array, so its place in the lists is
        // kept.
        snapshot.bytes.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        snapshot.modified.append(QFileInfo(path).lastModified());
    }
    return snapshot;
}
