#pragma once

#include <QObject>
#include <QString>

namespace platform {

// The speech engine over espeak-ng, speaking Chinese with the Mandarin voice.
// Its sound goes to the installation's audio output, like the media player's.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    explicit SpeechEngine(QObject *parent = nullptr);
    ~SpeechEngine() override;

    // Returns at once; texts given one after another are spoken one after
    // another.
    void speak(const QString &text);
    // Silences the engine at once and drops the texts that wait.
    void stop();
    // Renders the whole text into a WAV file at path, replacing an existing
    // file; the file is complete when the call returns. False when it could
    // not be written.
    bool speakToFile(const QString &text, const QString &path);
    // The argument-less command given when the read-aloud window is destroyed.
    void finish();
    // True while a text is being spoken or waits to be.
    bool isSpeaking() const;
};

} // namespace platform
