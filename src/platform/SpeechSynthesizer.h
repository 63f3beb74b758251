#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace platform {

// One text rendered by espeak-ng: 16-bit signed mono samples in the
// machine's byte order at sampleRate. ok is false when espeak-ng could not be
// used (its data missing, or the Mandarin voice not found).
struct SpeechPcm {
    QByteArray samples;
    int sampleRate = 0;
    bool ok = false;
};

// Renders a text with the Mandarin voice; returns at once. Latin words and
// digits in the text are read as that voice reads them.
//
// espeak-ng keeps its state in globals and is not thread-safe, so every call
// into it is made by one thread of the process that works through the texts
// in the order they were given. Cancelling the returned future stops the
// rendering of that text early or skips it.
QFuture<SpeechPcm> RenderSpeech(const QString &text);

} // namespace platform
