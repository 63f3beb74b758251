#include "state/Settings.h"

#include "platform/IniFile.h"
#include "state/AppState.h"

namespace {
const QString kSection = QStringLiteral("week");
}

QString SettingsPath()
{
    return appState().dataDir + QStringLiteral("/week.ini");
}

QString ReadSetting(const QString &key)
{
    return platform::ReadIniValue(SettingsPath(), kSection, key, platform::IniEncoding::Gbk);
}

bool WriteSetting(const QString &key, const QString &text)
{
    // Most callers go on whatever the outcome; a failed write leaves the old
    // file whole.
    return platform::WriteIniValue(SettingsPath(), kSection, key, text, platform::IniEncoding::Gbk);
}
