#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

struct mpv_handle;

namespace platform {

class MpvRequests;

// A libmpv handle set up for sound only: no video output, no terminal, no
// user configuration or scripts, no youtube-dl, and the audio output named by
// the installation setting "audio_output" ("auto" keeps mpv's own choice).
// nullptr when libmpv cannot be started; the callers then play nothing.
mpv_handle *CreateAudioMpv(const char *clientName);

// Asks mpv to load url in place of whatever the handle plays. onEntry gets
// the playlist entry id that the file's START_FILE and END_FILE events carry
// (0 when mpv refused the load); it comes with mpv's reply, so events of the
// file may come before it. startSeconds < 0 starts at the beginning.
void LoadAudio(MpvRequests &requests, const QByteArray &url, double startSeconds,
               std::function<void(int64_t entryId)> onEntry);

// Asks mpv to set its "pause" property.
void SetMpvPaused(MpvRequests &requests, bool paused);

// Asks mpv to unload whatever the handle plays, a load asked for before
// included.
void StopMpv(MpvRequests &requests);

// The one sound a handle plays, from the request to load it until it is
// stopped or over. Its playlist entry id comes only with the reply to the
// load, and mpv may report the end of the sound before that reply is read:
// such ends are kept and judged once the id is known. Every load and every
// forget is counted, so that the reply to a load made before is known late.
class PlayingEntry
{
public:
    // A load is asked for; the number goes with its reply to takeId().
    quint64 loadAsked()
    {
        forget();
        m_pending = true;
        return m_load;
    }
    // Stopped or over: nothing plays, and a reply still to come is late.
    void forget()
    {
        ++m_load;
        m_pending = false;
        m_earlyEnds.clear();
        m_id = 0;
    }
    // From loadAsked() until forget().
    bool playing() const { return m_pending || m_id != 0; }
    // An END_FILE of entry `id`: true when it ends the sound that plays.
    bool endedBy(int64_t id)
    {
        if (m_pending) {
            m_earlyEnds.push_back(id); // perhaps of the entry being loaded
            return false;
        }
        return id != 0 && id == m_id; // other ids: replaced or stopped entries
    }
    // The reply to load number `load`: true when that sound is over already
    // (refused by mpv, or ended before the reply was read); false as well
    // for the late reply of a sound stopped or replaced since.
    bool takeId(quint64 load, int64_t id)
    {
        if (load != m_load || !m_pending)
            return false;
        const bool endedEarly = std::find(m_earlyEnds.begin(), m_earlyEnds.end(), id) != m_earlyEnds.end();
        m_pending = false;
        m_earlyEnds.clear();
        m_id = id;
        return id == 0 || endedEarly;
    }

private:
    quint64 m_load = 0;
    bool m_pending = false;
    std::vector<int64_t> m_earlyEnds;
    int64_t m_id = 0;
};

} // namespace platform
