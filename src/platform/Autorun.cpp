#include "platform/Autorun.h"

#include "platform/FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// The escapes of a value of type string: a backslash, the control characters
// and a leading blank, which a reader would otherwise trim.
QString EscapeString(const QString &value)
{
    QString escaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            escaped += QStringLiteral("\\s");
        else
            escaped += c;
    }
    return escaped;
}

// One argument of the Exec key, before the string escapes: quoted when it
// holds a reserved character, with '"', '`', '$' and '\' escaped inside the
// quotes, and '%' doubled so that no field code is read into it.
QString ExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c))
            quote = true;
    }
    QString text;
    for (const QChar c : argument) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            text += u'\\';
        text += c;
        if (c == u'%')
            text += u'%';
    }
    return quote ? u'"' + text + u'"' : text;
}

} // namespace

QString AutorunEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base directories ignore a relative path in the variable.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/vemra.desktop");
}

bool AutorunEntryExists()
{
    const QFileInfo entry(AutorunEntryPath());
    return entry.exists() || entry.isSymLink();
}

QByteArray AutorunDesktopEntry(const QString &executable, const QString &workingFolder)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=vemra\n"
                                  "Comment=School bell and broadcast controller\n");
    text += QStringLiteral("Exec=") + EscapeString(ExecArgument(executable)) + u'\n';
    text += QStringLiteral("Path=") + EscapeString(workingFolder) + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool WriteAutorunEntry(const QString &workingFolder)
{
    const QString path = AutorunEntryPath();
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The running executable itself, wherever it was started from.
    const QByteArray entry = AutorunDesktopEntry(QCoreApplication::applicationFilePath(),
                                                 QDir(workingFolder).absolutePath());
    return WriteFileWhole(path, entry, FileRights::KeptElseUsual);
}

bool DeleteAutorunEntry()
{
    const QString path = AutorunEntryPath();
    if (!AutorunEntryExists())
        return true;
    return QFile::remove(path);
}

} // namespace platform
