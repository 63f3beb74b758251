#pragma once

#include <QString>

// The main window's small media player: the routine that stops everything,
// the four button presets, the shared steps that start a sound, the Play,
// Pause and Stop buttons and the seek bar with its play-time text.

void StopAllPlayback();
void ResetRadioButtonsAndStopPlayer();
void StopAndClosePlayer();

void SetButtonsForStopped();
void SetButtonsForMusic();
void SetButtonsForRadio();
void SetButtonsForSingleItem();

// URL; progress timer 100 ms; play; wait 300 ms; take the current media item;
// seek bar maximum from its "Duration".
void StartPlayback(const QString &path);

// The pieces that the other start sequences put together in their own order.
void SetPlayerAddress(const QString &path);
void PlayThroughControls();
void StartProgressTimer();
// Takes the player's current media item into AppState.currentMedia (the item
// held before is released) and, when it is not empty, sets the seek bar's
// maximum to its length in whole seconds.
void TakeCurrentMediaAndLength();
// The seek bar's maximum from a media item's "Duration".
void SetSeekBarMaximumFromItem();

void OnPlayButtonClicked();
void OnPauseButtonClicked();
void OnSeekBarChanged();
// Seek bar position := the player's position in whole seconds.
void UpdateSeekBarFromPlayer();
void OnProgressTick();

// The play-time text for a position text and a length in whole seconds:
// "01:23" and 245 give "01:23/4:05".
QString PlayTimeText(const QString &positionText, int lengthSeconds);
