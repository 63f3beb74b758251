#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The names (without folder) of the files in `folder` that match `pattern`
// ("*", "*.mp3"; letters match without regard to case, as on the school's
// old Windows PCs), sorted by name the way NTFS returns them. Sub-folders are
// not listed; a missing folder gives an empty list.
QStringList FindFiles(const QString &folder, const QString &pattern);

// The path of the file `name` in `folder` as it is spelled on disk: the name
// itself when such a file exists, else the first file (in FindFiles order)
// whose name differs only in the case of its letters ("上课.MP3" for
// "上课.mp3"), else folder + "/" + name unchanged. File names written on
// Windows reach a case-sensitive file system this way.
QString ExistingFilePath(const QString &folder, const QString &name);

} // namespace platform
