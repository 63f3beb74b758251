#pragma once

#include <QList>
#include <QObject>
#include <QString>

template <typename T>
class QFutureWatcher;

namespace platform {

class SpeechOutput;
struct SpeechPcm;

// The speech engine over espeak-ng, speaking Chinese with the Mandarin voice.
// Its sound goes to the installation's audio output, like the media player's.
//
// Texts are rendered off the user-interface thread and played one at a time
// through an mpv handle of the engine's own. Constructing it is cheap and
// cannot fail: without espeak-ng's data it speaks nothing and writes no file.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    explicit SpeechEngine(QObject *parent = nullptr);
    ~SpeechEngine() override;

    // A text and how many readings of it are still to come.
    struct Reading {
        QString text;
        qint64 times = 0;
    };

    // Returns at once; texts given one after another are spoken one after
    // another. The text is read `times` times in a row, and below 1 not at
    // all; however many readings are asked for, the engine keeps the text
    // once and counts them down.
    void speak(const QString &text, qint64 times = 1);
    // Silences the engine at once and drops the texts that wait, with every
    // reading still to come.
    void stop();
    // Renders the whole text into a WAV file at path, replacing an existing
    // file; the file is complete when the call returns. False when it could
    // not be written.
    //
    // The rendering and the writing run off the user-interface thread. The
    // caller waits as in a pause: the timers (the bell clock) and listeners
    // go on being served meanwhile, the operator's clicks and keys wait for
    // the end, and work held for after the waits runs after it.
    bool speakToFile(const QString &text, const QString &path);
    // The argument-less command given when the read-aloud window is destroyed:
    // stops and closes the audio output. The engine stays usable; the next
    // speak opens the output again.
    void finish();
    // True while a text is being spoken or waits to be.
    bool isSpeaking() const;
    // The text being spoken (or prepared) and the texts that wait, in order,
    // each with its readings still to come; the one being spoken counts the
    // reading under way.
    QList<Reading> queue() const;
    // The number of readings still to come, the one under way included.
    qint64 pendingReadings() const;
    // How far the audio output has played the sound it plays, in seconds, as
    // mpv reported last: 0 while no sound plays (mpv has not begun the
    // text's sound yet, or has let it go).
    double position() const;

signals:
    // The text's sound has begun to play.
    void textStarted(const QString &text);
    // One reading of the text has been spoken to its end, or the text could
    // not be spoken at all (which ends its further readings as well); a text
    // dropped by stop() gives no signal.
    void textFinished(const QString &text);
    // The last waiting text has been spoken: the engine is silent.
    void idle();

private:
    enum class Phase { Idle, Rendering, Playing };

    void startNext();
    void onRendered();
    void finishCurrent();
    void dropRendering();
    SpeechOutput *output();

    // The text being read, with its readings to come (the one under way
    // included); times is 0 while there is none.
    Reading m_current;
    QList<Reading> m_waiting;
    Phase m_phase = Phase::Idle;
    QFutureWatcher<SpeechPcm> *m_rendering = nullptr;
    SpeechOutput *m_output = nullptr;
};

} // namespace platform
