#include "playback/MusicList.h"

#include "platform/Pause.h"
#include "playback/MusicListWindow.h"
#include "playback/PlayerControl.h"
#include "state/AppState.h"
#include "state/MainWindow.h"
#include "state/Settings.h"

#include <QPointer>
#include <QRandomGenerator>

namespace {

const QString kMusicMode = QStringLiteral("音乐");
const QString kRandomOn = QStringLiteral("是");
const QString kRandomOff = QStringLiteral("否");
const QString kMusicPositionKey = QStringLiteral("音乐位置");

QPointer<MusicListWindow> theListWindow;

int TrackCount()
{
    return static_cast<int>(appState().musicFiles.size());
}

void SaveMusicPosition()
{
    WriteSetting(kMusicPositionKey, QString::number(appState().musicIndex));
}

void EnablePlayAndPause()
{
    mainWindow().PlayButton->setEnabled(true);
    mainWindow().PauseButton->setEnabled(true);
}

// The start shared by Previous and Next once musicIndex has moved: the new
// address replaces the playing one without a stop or a button preset.
void PlaySteppedTrack()
{
    SelectCurrentTrackInMusicList();
    EnablePlayAndPause();
    mainWindow().NowPlayingLabel->setText(CurrentMusicFileName());
    appState().playPath = CurrentMusicTrackPath();
    StartMusicPlayback();
}

bool PlayerHasStopped()
{
    return mainWindow().MediaPlayer->status() == platform::MediaPlayer::kStatusStopped;
}

void CloseEndedTrack()
{
    mainWindow().MediaPlayer->close();
    mainWindow().SeekBar->setValue(0);
}

void ContinueAtRandom()
{
    if (!PlayerHasStopped())
        return;
    mainWindow().SeekBar->setValue(0);
    mainWindow().MediaPlayer->close();
    // A list emptied by a reload while its track played has nothing to draw
    // from; the closed player ends the continuation.
    if (TrackCount() == 0)
        return;
    appState().musicIndex = QRandomGenerator::global()->bounded(1, TrackCount() + 1);
    SaveMusicPosition();
    EnablePlayAndPause();
    SelectCurrentTrackInMusicList();
    appState().playPath = CurrentMusicTrackPath();
    StartMusicPlayback();
}

void ContinueInOrder()
{
    if (!PlayerHasStopped())
        return;
    CloseEndedTrack();
    if (TrackCount() == 0)
        return;
    AppState &s = appState();
    s.musicIndex = (s.musicIndex >= 1 && s.musicIndex < TrackCount()) ? s.musicIndex + 1 : 1;
    SaveMusicPosition();
    SelectCurrentTrackInMusicList();
    s.playPath = CurrentMusicTrackPath();
    EnablePlayAndPause();
    StartMusicPlayback();
}

} // namespace

QString CurrentMusicFileName()
{
    return appState().musicFiles.value(appState().musicIndex - 1);
}

QString CurrentMusicTrackPath()
{
    return appState().dataDir + QStringLiteral("/音乐/") + CurrentMusicFileName();
}

void StartMusicPlayback()
{
    MainWindow &w = mainWindow();
    SetPlayerAddress(appState().playPath);
    PlayThroughControls();
    w.SeekBar->setValue(0);
    platform::Pause(300);
    TakeCurrentMediaAndLength();
    StartProgressTimer();
    w.NowPlayingLabel->setText(CurrentMusicFileName());
}

void PlayCurrentTrack()
{
    AppState &s = appState();
    if (s.musicFiles.isEmpty() || s.musicIndex <= 0)
        return;
    // A saved position beyond a list that has since shrunk starts again at
    // the first track, as stepping forward from there would.
    if (s.musicIndex > TrackCount())
        s.musicIndex = 1;
    s.playPath = CurrentMusicTrackPath();
    s.playMode = kMusicMode;
    StopAllPlayback();
    SetButtonsForMusic();
    StartMusicPlayback();
}

void PlayPreviousTrack()
{
    // With no tracks there is nothing to step to.
    if (TrackCount() == 0)
        return;
    AppState &s = appState();
    s.musicIndex = (s.musicIndex > 1 && s.musicIndex <= TrackCount()) ? s.musicIndex - 1
                                                                      : TrackCount();
    PlaySteppedTrack();
}

void PlayNextTrack()
{
    if (TrackCount() == 0)
        return;
    AppState &s = appState();
    s.musicIndex = (s.musicIndex >= 1 && s.musicIndex < TrackCount()) ? s.musicIndex + 1 : 1;
    PlaySteppedTrack();
}

void OnPreviousTrackClicked()
{
    mainWindow().PlayButton->setVisible(false);
    mainWindow().PauseButton->setVisible(true);
    PlayPreviousTrack();
}

void OnNextTrackClicked()
{
    mainWindow().PlayButton->setVisible(false);
    mainWindow().PauseButton->setVisible(true);
    PlayNextTrack();
}

void ContinueMusicAfterTrack()
{
    const AppState &s = appState();
    if (s.playMode != kMusicMode)
        return;
    if (s.musicRandom == kRandomOn)
        ContinueAtRandom();
    else if (s.musicRandom == kRandomOff)
        ContinueInOrder();
}

MusicListWindow *musicListWindow()
{
    return theListWindow.data();
}

void SelectCurrentTrackInMusicList()
{
    if (MusicListWindow *window = musicListWindow())
        window->selectRow(appState().musicIndex - 1);
}

void OnMusicListWindowCreated()
{
    MusicListWindow *window = musicListWindow();
    for (const QString &name : appState().musicFiles)
        window->appendTrack(name);
    SelectCurrentTrackInMusicList();
}

void OnMusicListWindowDestroyed()
{
    theListWindow.clear();
    appState().musicListOpen = 0;
}

void OnMusicListButtonClicked()
{
    if (appState().musicListOpen != 0) {
        // Closing runs OnMusicListWindowDestroyed and then destroys it.
        if (MusicListWindow *window = musicListWindow())
            window->close();
        else
            OnMusicListWindowDestroyed();
        return;
    }
    appState().musicListOpen = 1;
    auto *window = new MusicListWindow(&mainWindow());
    theListWindow = window;
    platform::ConnectHandler(window, &MusicListWindow::closing, window, OnMusicListWindowDestroyed);
    // The double-click starts a track and waits inside its handler; it runs
    // from the main window's queue, not from inside the list's own mouse
    // event, so that the list may be closed meanwhile. All windows share one
    // guard, so the handler is never entered twice.
    static const platform::GuardedHandler doubleClick(OnMusicListDoubleClicked);
    QObject::connect(window, &MusicListWindow::listDoubleClicked, &mainWindow(), doubleClick,
                     Qt::QueuedConnection);
    OnMusicListWindowCreated();
    window->show();
}

void OnMusicListDoubleClicked()
{
    AppState &s = appState();
    MusicListWindow *window = musicListWindow();
    if (s.musicFiles.isEmpty() || !window)
        return;
    const int row = window->selectedRow();
    // No selection, or a row that a reload has left behind the new list.
    if (row < 0 || row >= TrackCount())
        return;
    s.musicIndex = row + 1;
    s.playMode = kMusicMode;
    s.playPath = CurrentMusicTrackPath();
    SaveMusicPosition();
    StopAllPlayback();
    SetButtonsForMusic();
    StartMusicPlayback();
}
