#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>

struct mpv_handle;

namespace platform {

struct SpeechStreamStore;

// Plays rendered speech (whole WAV files held in memory) through an mpv
// handle of its own, to the installation's audio output, so that speech
// reaches the same loudspeakers as the media player without touching it.
// The handle is opened by the first play and closed by release().
class SpeechOutput : public QObject
{
    Q_OBJECT
public:
    explicit SpeechOutput(QObject *parent = nullptr);
    ~SpeechOutput() override;

    // Starts playing the WAV bytes at once, in place of whatever plays. False
    // when no audio output could be opened; finished() then never comes.
    bool play(const QByteArray &wav);
    // Silences it at once; finished() does not come for what was playing.
    void stop();
    // Stops and closes the mpv handle; a later play opens a new one.
    void release();

signals:
    // The bytes given to the last play() have been played to their end, or
    // could not be played.
    void finished();

private:
    bool open();
    void drainEvents();

    mpv_handle *m_mpv = nullptr;
    // Outlives m_mpv: its stream callbacks read from it.
    std::unique_ptr<SpeechStreamStore> m_store;
    // The playlist entry of what plays, 0 when nothing does.
    int64_t m_entryId = 0;
    quint64 m_serial = 0;
};

} // namespace platform
