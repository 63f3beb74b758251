#pragma once

#include "platform/SpeechSynthesizer.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The rendered speech as a whole WAV file: a 44-byte RIFF header for 16-bit
// PCM, one channel, at the rendering's sample rate, then the samples.
QByteArray SpeechWavBytes(const SpeechPcm &pcm);

// Writes the bytes to path through a temporary file beside it that replaces
// the file only once it is complete, so that a failed write leaves neither a
// partial file nor the temporary one. False when it could not be written.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

} // namespace platform
