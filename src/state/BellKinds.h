#pragma once

#include <QString>
#include <QStringList>

// The bell texts that name no sound file of the bell folder but a kind of
// bell of their own, and the track text that names no track of its own.
// Several subsystems take these texts as keys: the bell clock, the audition,
// the editor, the load and the remote channel.

inline const QString kSpeech = QStringLiteral("语音朗读");  // the saved recording 铃声/语音.wav
inline const QString kRadio = QStringLiteral("播电台");     // the current station for "gua" seconds
inline const QString kWeather = QStringLiteral("天气预报"); // the forecast read aloud
inline const QString kMusic = QStringLiteral("放音乐");     // the current track for "gua" seconds
inline const QString kDefaultTrack = QStringLiteral("默认");

// The four kinds in the order the bell name list ends with them.
inline QStringList SpecialBellKinds()
{
    return {kWeather, kMusic, kSpeech, kRadio};
}
