#pragma once

#include "platform/MpvAudio.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>

struct mpv_handle;
struct mpv_event;

namespace platform {

class MpvRequests;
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
    // mpv is asked without waiting for it: a play that mpv refuses ends
    // with finished().
    bool play(const QByteArray &wav);
    // Silences it at once; finished() does not come for what was playing.
    void stop();
    // Stops and closes the mpv handle; a later play opens a new one.
    void release();
    // Where mpv is in the sound it plays, in seconds, as it reported last:
    // 0 while it plays nothing (before it has opened a play, and again once
    // it has let the play go, stopped or over).
    double position() const { return m_position; }

signals:
    // The bytes given to the last play() have been played to their end, or
    // could not be played.
    void finished();

private:
    bool open();
    void drainEvents();
    void takeEvent(const mpv_event &event);
    void end();

    mpv_handle *m_mpv = nullptr;
    std::unique_ptr<MpvRequests> m_requests;
    // Outlives m_mpv: its stream callbacks read from it.
    std::unique_ptr<SpeechStreamStore> m_store;
    PlayingEntry m_entry; // what plays
    bool m_ended = false; // finished() is due once the events read are applied
    quint64 m_serial = 0;
    double m_position = 0;
};

} // namespace platform
