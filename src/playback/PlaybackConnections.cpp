/*
 * Wires the main window's playback buttons, seek bar, progress timer and playback menu items to
 * the free handlers of PlayerControl, MusicList, Radio and ReadAloudWindow. Each connection uses
 * the main window as its context object.
 */
#include "platform/Pause.h"
#include "playback/MusicList.h"
#include "playback/PlaybackConnections.h"
#include "playback/PlayerControl.h"
#include "playback/Radio.h"
#include "playback/ReadAloudWindow.h"
#include "state/MainWindow.h"

using platform::ConnectHandler;
using platform::ConnectMenuItem;

void ConnectPlaybackHandlers(MainWindow &w)
{
    ConnectHandler(w.StopButton, &QToolButton::clicked, &w, StopAllPlayback);
    ConnectHandler(w.PlayButton, &QToolButton::clicked, &w, OnPlayButtonClicked);
    ConnectHandler(w.PauseButton, &QToolButton::clicked, &w, OnPauseButtonClicked);
    // This also fires when UpdateSeekBarFromPlayer moves the bar; OnSeekBarChanged seeks only when
    // bar and player differ.
    ConnectHandler(w.SeekBar, &QSlider::valueChanged, &w, OnSeekBarChanged);
    // Each tick moves the seek bar and then checks for the list's next track.
    ConnectHandler(w.ProgressTimer, &platform::Timer::tick, &w, OnProgressTick);

    ConnectHandler(w.PreviousTrackButton, &QToolButton::clicked, &w, OnPreviousTrackClicked);
    ConnectHandler(w.NextTrackButton, &QToolButton::clicked, &w, OnNextTrackClicked);
    ConnectHandler(w.MusicListButton, &QPushButton::clicked, &w, OnMusicListButtonClicked);
    ConnectHandler(w.RadioOnButton, &QPushButton::clicked, &w, StartRadio);
    ConnectHandler(w.TuneButton, &QPushButton::clicked, &w, TuneNextStation);
    ConnectMenuItem(w.PlayMusicItem, &w, PlayCurrentTrack);
    ConnectMenuItem(w.PlayAnthemItem, &w, PlayAnthem);
    ConnectMenuItem(w.PlayChosenFileItem, &w, PlayChosenFile);
    ConnectHandler(w.ReadAloudButton, &QPushButton::clicked, &w, OnReadAloudButtonClicked);
}
