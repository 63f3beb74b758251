#pragma once

#include <QString>

// The operator's settings: one key of section "week" of the data folder's
// week.ini per call, GBK on disk, read anew at every access.
QString ReadSetting(const QString &key);
// False when the file could not be written; the file is then left as it was.
bool WriteSetting(const QString &key, const QString &text);

// The path of week.ini in the data folder.
QString SettingsPath();
