#pragma once

#include <QString>

// Settings of an installation that the data folder's week.ini does not hold:
// the database password, the relay device pattern, the audio output, the
// hosts of the time and weather services, the remote peers allowed, and the
// programs that the system starts. They live in one UTF-8 INI file, section
// [vemra], and each key can be overridden by the environment variable
// VEMRA_ + the key in capitals.
namespace platform {

// $VEMRA_CONFIG, else $XDG_CONFIG_HOME/vemra/vemra.conf, else
// ~/.config/vemra/vemra.conf.
QString InstallSettingsPath();

// The key's value: the environment variable, else the file, else the key's
// default (empty for keys without one).
QString InstallSetting(const QString &key);

// The environment variable that overrides the key: "VEMRA_DATABASE_PASSWORD"
// for "database_password".
QString InstallSettingVariable(const QString &key);

// Whether that variable is set, so that the file's value does not count.
bool InstallSettingOverridden(const QString &key);

// Writes one key into the installation file, creating it (and its folder)
// readable by its owner only. Returns false when it could not be written.
bool WriteInstallSetting(const QString &key, const QString &value);

} // namespace platform
