#pragma once

#include <QByteArray>
#include <QString>

// The items that the main window puts into the media player outside the
// music list: the internet radio, the flag-raising music and a file that the
// operator picks; and the sound clip played from memory beside the player.

// The open-file dialog's filter: music files and film files.
extern const QString MediaFileFilter;

// Plays station AppState.stationIndex. A station index outside the station
// list refuses the command after the stop: nothing plays.
void StartRadio();
// Plays the station after the one tuned last (AppState.tunedStation), from
// the last back to the first. With no station to step to nothing changes.
void TuneNextStation();
// Plays the data folder's "升旗音乐.mp3".
void PlayAnthem();
// Plays the media file that the operator picks; a cancelled dialog changes
// nothing.
void PlayChosenFile();

// The main window's open-file dialog for media files; "" when cancelled.
QString PickMediaDialog();

// Plays the complete bytes of one sound clip, replacing a clip that plays;
// never touches the media player.
void PlayMemorySound(const QByteArray &bytes);
// Silences the clip; does nothing when none plays.
void StopMemorySound();
