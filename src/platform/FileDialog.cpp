/*
 * Wraps Qt's modal file dialogs. A filter made of "description|patterns" pairs is rewritten into
 * Qt's form, with each pattern's case variants added. A name queued by setNextFileName answers the
 * next open or save dialog once, in place of showing one.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include <optional>

namespace platform {
namespace {

std::optional<QString> nextFileName;

std::optional<QString> TakeNextFileName()
{
    // Swapping leaves the stored name empty, so a queued answer serves only one dialog.
    std::optional<QString> name;
    name.swap(nextFileName);
    return name;
}

// Each pattern as given and in lower and upper case: file dialogs on Linux
// match names case-sensitively.
QStringList PatternVariants(const QString &patterns)
{
    QStringList variants;
    for (const QString &pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        for (const QString &variant : {pattern, pattern.toLower(), pattern.toUpper()}) {
            if (!variants.contains(variant))
                variants.append(variant);
        }
    }
    return variants;
}

} // namespace

void FileDialog::setNextFileName(const QString &name)
{
    nextFileName = name;
}

QString FileDialog::toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList groups;
    // Parts are read two at a time, and an odd last part without patterns is dropped; "A|*.MP3"
    // gives "A (*.MP3 *.mp3)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        groups.append(parts.at(i) + QStringLiteral(" (")
                      + PatternVariants(parts.at(i + 1)).join(u' ') + u')');
    }
    return groups.join(QStringLiteral(";;"));
}

QString FileDialog::getOpenFileName(QWidget *owner, const QString &title, const QString &filter)
{
    if (std::optional<QString> name = TakeNextFileName())
        return *name;
    // No start folder is passed, so Qt picks its own.
    return QFileDialog::getOpenFileName(owner, title, QString(), toQtFilter(filter));
}

QString FileDialog::getSaveFileName(QWidget *owner, const QString &title, const QString &filter)
{
    if (std::optional<QString> name = TakeNextFileName())
        return *name;
    return QFileDialog::getSaveFileName(owner, title, QString(), toQtFilter(filter));
}

} // namespace platform
