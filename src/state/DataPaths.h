#pragma once

#include <QString>

// Paths of the sounds that the system builds from a name in the data folder.
// Each names the file that is on disk, whatever the case of its name's
// letters: bell sounds come from Windows machines as "上课.MP3" as often as
// "上课.mp3".

// dataDir + "/铃声/" + name + ".mp3".
QString BellSoundPath(const QString &bellName);

// dataDir + "/铃声/语音.wav", the recording that "语音朗读" bells play.
QString SpeechRecordingPath();

// dataDir + "/铃声/警报.wma", the alarm of the remote channel.
QString AlarmSoundPath();
