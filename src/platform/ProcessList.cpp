/*
 * Lists running executables by reading /proc. Directory entries with numeric names are process
 * IDs, which are sorted numerically. Each process's name comes from its exe link or, failing that,
 * its comm file, and processes whose name cannot be read are left out.
 */
#include "platform/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace platform {
namespace {

QString ExecutableNameOf(const QString &pid)
{
    const QString proc = QStringLiteral("/proc/") + pid;
    // The executable's own name where it can be read; a process of another
    // user only shows its command name (at most 15 characters).
    QString target = QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget();
    if (!target.isEmpty()) {
        // A program whose file has been removed shows its link target with " (deleted)" appended,
        // so that suffix is stripped before taking the file name.
        target.remove(QStringLiteral(" (deleted)"));
        return QFileInfo(target).fileName();
    }
    QFile comm(proc + QStringLiteral("/comm"));
    // A process that exited after the listing has no readable comm, so it yields an empty name
    // that the caller skips.
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

QStringList RunningExecutableNames()
{
    QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only numeric entries are processes; /proc also holds named directories such as "sys".
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                              [](const QString &name) {
                                  bool number = false;
                                  name.toInt(&number);
                                  return !number;
                              }),
               pids.end());
    // Comparing by number rather than by text puts "9" before "10".
    std::sort(pids.begin(), pids.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QStringList names;
    for (const QString &pid : pids) {
        const QString name = ExecutableNameOf(pid);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace platform
