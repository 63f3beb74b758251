/*
 * Connects the Stop, Play and Pause buttons, the seek bar and the progress timer to their
 * PlayerControl handlers, with the main window as context.
 */
#include "app/MainWindow.h"
#include "app/Wiring.h"
#include "platform/Pause.h"
#include "playback/PlayerControl.h"

using platform::ConnectHandler;

void ConnectPlaybackHandlers(MainWindow &w)
{
    ConnectHandler(w.StopButton, &QToolButton::clicked, &w, StopAllPlayback);
    ConnectHandler(w.PlayButton, &QToolButton::clicked, &w, OnPlayButtonClicked);
    ConnectHandler(w.PauseButton, &QToolButton::clicked, &w, OnPauseButtonClicked);
    ConnectHandler(w.SeekBar, &QSlider::valueChanged, &w, OnSeekBarChanged);
    ConnectHandler(w.ProgressTimer, &platform::Timer::tick, &w, OnProgressTick);
}
