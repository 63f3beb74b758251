#include "app/Settings.h"

#include "app/AppState.h"
#include "platform/IniFile.h"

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

void WriteSetting(const QString &key, const QString &text)
{
    // No caller looks at the outcome; a failed write leaves the old file whole.
    platform::WriteIniValue(SettingsPath(), kSection, key, text, platform::IniEncoding::Gbk);
}
