#pragma once

#include <QString>

class MusicListWindow;

// The music folder's tracks (AppState.musicFiles, AppState.musicIndex): the
// start of a track, stepping with wrap-around, the continuation when a track
// ends, and the music-list window.

// The current track's file name, "" when musicIndex lies outside the list.
QString CurrentMusicFileName();
// The current track's path in the data folder's music folder.
QString CurrentMusicTrackPath();

// URL := playPath; play; seek bar 0; wait 300 ms; take the current media item
// and its length; progress timer 100 ms; now-playing label := the file name.
// The caller sets AppState.playPath (and musicIndex) first.
void StartMusicPlayback();

void PlayCurrentTrack();
void PlayPreviousTrack();
void PlayNextTrack();
void OnPreviousTrackClicked();
void OnNextTrackClicked();

// The music-list step of the progress timer, after the seek bar has followed
// the player: when a track of the list has stopped at its end, the next one
// follows at random ("随机" = "是") or in order ("否").
void ContinueMusicAfterTrack();

void SelectCurrentTrackInMusicList();
void OnMusicListButtonClicked();
void OnMusicListWindowCreated();
void OnMusicListWindowDestroyed();
void OnMusicListDoubleClicked();

// The open music-list window, nullptr while it is not loaded.
MusicListWindow *musicListWindow();
