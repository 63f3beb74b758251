#pragma once

#include <QByteArray>

#include <cstdint>

struct mpv_handle;

namespace platform {

// A libmpv handle set up for sound only: no video output, no terminal, no
// user configuration or scripts, no youtube-dl, and the audio output named by
// the installation setting "audio_output" ("auto" keeps mpv's own choice).
// nullptr when libmpv cannot be started; the callers then play nothing.
mpv_handle *CreateAudioMpv(const char *clientName);

// Loads url in place of whatever the handle plays and returns the playlist
// entry id that its START_FILE and END_FILE events will carry (0 on failure).
// startSeconds < 0 starts at the beginning.
int64_t LoadAudio(mpv_handle *mpv, const QByteArray &url, double startSeconds = -1);

// Sets mpv's "pause" property.
void SetMpvPaused(mpv_handle *mpv, bool paused);

// Unloads whatever the handle plays.
void StopMpv(mpv_handle *mpv);

// A numeric property, fallback while it is unavailable (before FILE_LOADED,
// after END_FILE, a stream without length).
double MpvDouble(mpv_handle *mpv, const char *name, double fallback);

} // namespace platform
