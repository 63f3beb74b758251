/*
 * Lists the files in a folder and maps a name to the spelling found on disk, matching names
 * without regard to case.
 */
#include "platform/FileSearch.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QStringList FindFiles(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    return dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System,
                         QDir::Name | QDir::IgnoreCase);
}

QString ExistingFilePath(const QString &folder, const QString &name)
{
    const QString exact = folder + u'/' + name;
    // An exact file that exists, an empty name or a name with a folder part is returned as it is,
    // with no folder scan.
    if (QFileInfo(exact).isFile() || name.isEmpty() || name.contains(u'/'))
        return exact;
    for (const QString &candidate : FindFiles(folder, QStringLiteral("*"))) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + candidate;
    }
    return exact;
}

} // namespace platform
