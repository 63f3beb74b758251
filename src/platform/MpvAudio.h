#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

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

} // namespace platform
