/*
 * Resolves installation settings from three sources, in order. The first is an environment
 * variable named VEMRA_ plus the key in upper case, so "audio_output" reads VEMRA_AUDIO_OUTPUT.
 * Next comes the key in the "vemra" section of a UTF-8 INI file, then a built-in default. The file
 * lives at VEMRA_CONFIG when that is set, otherwise under XDG_CONFIG_HOME or ~/.config. Writes go
 * to the file only, so a set variable still wins over a written value; InstallSettingOverridden
 * lets a caller detect that case.
 */
#include "platform/InstallSettings.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace platform {
namespace {

const QString kSection = QStringLiteral("vemra");

QString DefaultOf(const QString &key)
{
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("relay_device"), QStringLiteral("/dev/ttyS{index}")},
        {QStringLiteral("audio_output"), QStringLiteral("auto")},
        {QStringLiteral("help_viewer"), QStringLiteral("xdg-open")},
        {QStringLiteral("spreadsheet_program"), QStringLiteral("xdg-open")},
        {QStringLiteral("shutdown_command"), QStringLiteral("systemctl poweroff")},
        {QStringLiteral("restart_command"), QStringLiteral("systemctl reboot")},
    };
    // A key with no default yields an empty string.
    return defaults.value(key);
}

} // namespace

QString InstallSettingsPath()
{
    const QString explicitPath = qEnvironmentVariable("VEMRA_CONFIG");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vemra/vemra.conf");
}

QString InstallSettingVariable(const QString &key)
{
    return QStringLiteral("VEMRA_") + key.toUpper();
}

bool InstallSettingOverridden(const QString &key)
{
    return qEnvironmentVariableIsSet(InstallSettingVariable(key).toLatin1().constData());
}

QString InstallSetting(const QString &key)
{
    const QByteArray variable = InstallSettingVariable(key).toLatin1();
    // A variable that is set but empty still wins, yielding "" instead of the file's value or the
    // default.
    if (qEnvironmentVariableIsSet(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    const QString path = InstallSettingsPath();
    if (QFileInfo::exists(path)) {
        const QString value = ReadIniValue(path, kSection, key, IniEncoding::Utf8);
        // An empty value in the file falls through to the default, so the file cannot set a key to
        // "".
        if (!value.isEmpty())
            return value;
    }
    return DefaultOf(key);
}

bool WriteInstallSetting(const QString &key, const QString &value)
{
    const QString path = InstallSettingsPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // The folder is narrowed to its owner. A failure here is ignored and does not stop the write.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
    return WriteIniValue(path, kSection, key, value, IniEncoding::Utf8);
}

} // namespace platform
