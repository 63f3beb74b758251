#pragma once

#include "platform/MpvAudio.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>

struct mpv_handle;
struct mpv_event;

namespace platform {

class MpvRequests;

// Plays one sound clip held in memory (the complete bytes of a sound file, in
// any format the player reads) apart from the media player: it has its own
// libmpv handle and never touches MediaPlayer. Sound goes to the output named
// by the installation setting "audio_output", as the media player's does.
class MemorySoundPlayer : public QObject
{
    Q_OBJECT
public:
    explicit MemorySoundPlayer(QObject *parent = nullptr);
    ~MemorySoundPlayer() override;

    // Starts playing the clip, replacing the one that plays. Bytes that are
    // not a sound play nothing.
    void play(const QByteArray &bytes);
    // Silences the clip; does nothing when none plays.
    void stop();

    // From play until the clip ends, fails to open or is stopped.
    bool isPlaying() const { return m_entry.playing(); }
    // The play position in seconds, 0 while nothing plays or before the clip
    // has been opened.
    double position() const;

signals:
    // The clip played to its end or could not be played.
    void finished();

private:
    struct Clip;

    static void onWakeup(void *self);
    void drainEvents();
    void takeEvent(const mpv_event &event);
    // The clip is over: mpv plays nothing further of it.
    void end();

    mpv_handle *m_mpv = nullptr;
    std::unique_ptr<MpvRequests> m_requests;
    // Read by mpv's stream thread when it opens the clip.
    std::unique_ptr<Clip> m_clip;
    std::atomic_bool m_drainPosted = false;
    PlayingEntry m_entry;
    bool m_ended = false; // finished() is due once the events read are applied
    double m_position = 0;
};

} // namespace platform
