#pragma once

#include "support/Wait.h" // WaitUntil, which tests of real playback use with these files

#include <QByteArray>
#include <QString>

// Short sound files for tests that play real sound through the player (with
// the "null" audio output): a sine tone as a 16-bit mono PCM WAV.

// How far behind the place it has just started or resumed from mpv may
// report the position for a moment: by the sound it has handed to the audio
// output and not played yet (the null output buffers 0.2 s), as a loaded
// machine shows. A part skipped by a seek lies further behind.
constexpr double kPositionReportLag = 0.25;

// The complete bytes of such a WAV file, seconds long.
QByteArray ToneWav(double seconds, int frequencyHz = 440, int sampleRate = 8000);

// Writes ToneWav to path, replacing an existing file; false when it could not
// be written. The player reads the content, not the name, so a test may give
// the file any extension (a bell's ".mp3", for instance).
bool WriteToneWav(const QString &path, double seconds, int frequencyHz = 440);

// Writes bytes that are no sound at all, for the damaged-file cases.
bool WriteNoiseFile(const QString &path, int size = 4096);
