#include "platform/SpeechEngine.h"

namespace platform {

SpeechEngine::SpeechEngine(QObject *parent)
    : QObject(parent)
{
}

SpeechEngine::~SpeechEngine() = default;

void SpeechEngine::speak(const QString &) {}
void SpeechEngine::stop() {}
bool SpeechEngine::speakToFile(const QString &, const QString &) { return false; }
void SpeechEngine::finish() {}
bool SpeechEngine::isSpeaking() const { return false; }

} // namespace platform
