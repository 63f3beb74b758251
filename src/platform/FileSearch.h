#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The names (without folder) of the files in `folder` that match `pattern`
// ("*", "*.mp3"; letters match without regard to case, as on the school's
// old Windows PCs), sorted by name the way NTFS returns them. Sub-folders are
// not listed; a missing folder gives an empty list.
QStringList FindFiles(const QString &folder, const QString &pattern);

} // namespace platform
