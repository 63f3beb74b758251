/*
 * Drives the main window's media player through AppState.playerControls and
 * MainWindow.MediaPlayer: the button preset for each mode, stopping, the start steps that other
 * modules combine, and the progress display. Each progress tick moves the seek bar to the player's
 * position, which fires OnSeekBarChanged. That handler seeks only when bar and player disagree,
 * then redraws the play time. AppState.currentMedia holds the item whose Duration sets the bar's
 * maximum.
 */
#include "playback/PlayerControl.h"

#include "platform/NumberRule.h"
#include "platform/Pause.h"
#include "playback/MusicList.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

namespace {

// Must match the play-mode text MusicList.cpp sets, since OnPlayButtonClicked compares against it.
const QString kMusicMode = QStringLiteral("音乐");

// The controls object is taken at every load; before the first one there is
// nothing to drive.
platform::MediaControls *Controls()
{
    // Null until a load has taken it; every caller checks before use.
    return appState().playerControls.get();
}

void DrawPlayTime(const QString &text)
{
    mainWindow().PlayTimeCanvas->showText(1, 1, text);
}

} // namespace

void SetButtonsForStopped()
{
    MainWindow &w = mainWindow();
    w.RadioOnButton->setEnabled(true);
    w.TuneButton->setEnabled(false);
    w.PreviousTrackButton->setEnabled(false);
    w.NextTrackButton->setEnabled(false);
    w.PlayButton->setEnabled(true);
    w.PauseButton->setEnabled(false);
    w.PlayButton->setVisible(true);
    w.PauseButton->setVisible(false);
}

namespace {

struct Preset {
    bool radioOn, tune, play, pause, previous, next;
};

// Radio, tune, the two visible states (Pause shown, Play hidden), then the
// enabled states of Play, Pause, Previous and Next.
void ApplyPlayingPreset(const Preset &p)
{
    MainWindow &w = mainWindow();
    w.RadioOnButton->setEnabled(p.radioOn);
    w.TuneButton->setEnabled(p.tune);
    w.PlayButton->setVisible(false);
    w.PauseButton->setVisible(true);
    w.PlayButton->setEnabled(p.play);
    w.PauseButton->setEnabled(p.pause);
    w.PreviousTrackButton->setEnabled(p.previous);
    w.NextTrackButton->setEnabled(p.next);
}

} // namespace

void SetButtonsForMusic()
{
    // Music enables everything except Tune, so Previous and Next step through the list.
    ApplyPlayingPreset({true, false, true, true, true, true});
}

void SetButtonsForRadio()
{
    // Radio enables only Tune; Radio-on, Play, Pause and the track steps are off.
    ApplyPlayingPreset({false, true, false, false, false, false});
}

void SetButtonsForSingleItem()
{
    ApplyPlayingPreset({true, false, true, true, false, false});
}

void StopAndClosePlayer()
{
    // Stop runs only once controls exist, but the player is closed either way.
    if (platform::MediaControls *controls = Controls())
        controls->stop();
    mainWindow().MediaPlayer->close();
}

void ResetRadioButtonsAndStopPlayer()
{
    mainWindow().RadioOnButton->setVisible(true);
    mainWindow().TuneButton->setEnabled(false);
    StopAndClosePlayer();
}

// Order: stopped preset, radio buttons and player, speech engine, seek bar to 0, timer period 0,
// then the zeroed play-time text.
void StopAllPlayback()
{
    SetButtonsForStopped();
    ResetRadioButtonsAndStopPlayer();
    if (appState().speechEngine)
        appState().speechEngine->stop();
    mainWindow().SeekBar->setValue(0);
    mainWindow().ProgressTimer->setPeriod(0);
    DrawPlayTime(QStringLiteral("00:00/0:00"));
}

void SetPlayerAddress(const QString &path)
{
    mainWindow().MediaPlayer->setURL(path);
}

void PlayThroughControls()
{
    if (platform::MediaControls *controls = Controls())
        controls->play();
}

void StartProgressTimer()
{
    mainWindow().ProgressTimer->setPeriod(100);
}

void SetSeekBarMaximumFromItem()
{
    const platform::MediaItemHandle &item = appState().currentMedia;
    if (!item)
        return;
    // The bar's maximum is the item's Duration as a number, so bar values are seconds.
    mainWindow().SeekBar->setMaximum(
        platform::ToNumber(item->getItemInfo(QStringLiteral("Duration"))));
}

void TakeCurrentMediaAndLength()
{
    // The new item is held before the old one is let go.
    platform::MediaItemHandle item = mainWindow().MediaPlayer->currentMedia();
    appState().currentMedia = std::move(item);
    SetSeekBarMaximumFromItem();
}

void StartPlayback(const QString &path)
{
    SetPlayerAddress(path);
    StartProgressTimer();
    PlayThroughControls();
    // The media item is read only after the 300 ms pause that follows play.
    platform::Pause(300);
    TakeCurrentMediaAndLength();
}

void OnPlayButtonClicked()
{
    // Only music mode gets Previous and Next back; anthem, chosen file and radio all resume with
    // the single-item preset.
    if (appState().playMode == kMusicMode)
        SetButtonsForMusic();
    else
        SetButtonsForSingleItem();
    PlayThroughControls();
    StartProgressTimer();
}

void OnPauseButtonClicked()
{
    if (platform::MediaControls *controls = Controls())
        controls->pause();
    mainWindow().PlayButton->setVisible(true);
    mainWindow().PauseButton->setVisible(false);
}

QString PlayTimeText(const QString &positionText, int lengthSeconds)
{
    // Minutes are not padded and seconds are padded to two digits: 59 gives "0:59" and 0 gives
    // "0:00".
    return positionText + u'/' + QString::number(lengthSeconds / 60) + u':'
        + QStringLiteral("%1").arg(lengthSeconds % 60, 2, 10, QLatin1Char('0'));
}

void OnSeekBarChanged()
{
    MainWindow &w = mainWindow();
    platform::MediaControls *controls = Controls();
    const int p = controls ? static_cast<int>(controls->currentPosition()) : 0;
    const int barPosition = w.SeekBar->value();
    // For example, a tick that sets the bar to 12 while the player is at 12 does no seek. An
    // operator drag to 40 seeks to 40 and resumes play, unless the player reports ready status.
    if (p != barPosition && controls
        && w.MediaPlayer->status() != platform::MediaPlayer::kStatusReady) {
        controls->setCurrentPosition(barPosition);
        controls->play();
    }
    // Without controls the position shows as "00:00".
    const QString position = controls ? controls->currentPositionString() : QStringLiteral("00:00");
    DrawPlayTime(PlayTimeText(position, w.SeekBar->maximum()));
}

void UpdateSeekBarFromPlayer()
{
    if (platform::MediaControls *controls = Controls())
        mainWindow().SeekBar->setValue(static_cast<int>(controls->currentPosition()));
}

void OnProgressTick()
{
    UpdateSeekBarFromPlayer();
    // The bar follows the player first, and then the list continuation checks for a stopped track.
    ContinueMusicAfterTrack();
}
