#pragma once

#include <QList>
#include <QString>

namespace datatool {

// One note of a made sound: its pitch in Hz (0 for a rest) and its length.
struct Tone {
    double frequency;
    double seconds;
};

// Writes an MP3 file (44.1 kHz, mono) of the notes one after another, each
// struck like a chime and dying away within its own length. Replaces an
// existing file only once the new one is complete. Returns false when no
// note has a length or the file cannot be written.
bool WriteTonesMp3(const QString &path, const QList<Tone> &tones);

// A single chime of `seconds` at `frequency`.
bool WriteToneMp3(const QString &path, double seconds, double frequency = 880.0);

} // namespace datatool
