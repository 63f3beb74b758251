#pragma once

#include "platform/SpeechEngine.h"
#include "state/AppState.h"

#include <QStringList>

// The texts the program's speech engine is speaking or holds to speak, in
// order: what a listener would hear. Empty while it is silent.
inline QStringList SpokenTexts()
{
    QStringList texts;
    if (appState().speechEngine)
        for (const platform::SpeechEngine::Reading &reading : appState().speechEngine->queue())
            texts.append(reading.text);
    return texts;
}
