#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>

// Every entry under a folder (sub-folders included) with each file's bytes
// and modification time: what a failed load, open or command must leave
// exactly as it was.
struct FolderSnapshot {
    QStringList entries;
    QList<QByteArray> bytes;
    QList<QDateTime> modified;
    bool operator==(const FolderSnapshot &) const = default;
};

FolderSnapshot Snapshot(const QString &dir);
