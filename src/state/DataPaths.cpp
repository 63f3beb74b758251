/*
 * Builds sound paths in the bell folder under dataDir, each one resolved by ExistingFilePath to
 * the file on disk.
 */
#include "state/DataPaths.h"

#include "platform/FileSearch.h"
#include "state/AppState.h"

namespace {

QString BellFolder()
{
    return appState().dataDir + QStringLiteral("/铃声");
}

} // namespace

QString BellSoundPath(const QString &bellName)
{
    // The name gets ".mp3" appended before it is looked up.
    return platform::ExistingFilePath(BellFolder(), bellName + QStringLiteral(".mp3"));
}

QString SpeechRecordingPath()
{
    return platform::ExistingFilePath(BellFolder(), QStringLiteral("语音.wav"));
}

QString AlarmSoundPath()
{
    return platform::ExistingFilePath(BellFolder(), QStringLiteral("警报.wma"));
}
