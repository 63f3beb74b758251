#pragma once

#include "platform/SpeechSynthesizer.h"

#include <QByteArray>

namespace platform {

// The rendered speech as a whole WAV file: a 44-byte RIFF header for 16-bit
// PCM, one channel, at the rendering's sample rate, then the samples.
QByteArray SpeechWavBytes(const SpeechPcm &pcm);

} // namespace platform
