/*
 * Starts the sounds outside the music list: internet radio stations by number from AppState's URL
 * and name lists, the anthem file in the data folder, a file the operator picks, and in-memory
 * clips on a separate player. Each start sets AppState.playMode, which decides the preset Play
 * resumes with. Station numbers count from 1.
 */
#include "playback/Radio.h"

#include "platform/FileDialog.h"
#include "platform/MemorySoundPlayer.h"
#include "platform/Pause.h"
#include "playback/PlayerControl.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QPointer>

const QString MediaFileFilter = QStringLiteral(
    "音乐文件|*.MP3;*.WAV;*.WMA;*.midi;*.asf;*.wm;*.snd;*.au;*.mid"
    "|电影文件|*.DAT;*.MPG;*.AVI;*.wmv;*.mpeg;*.m1v;*.mp2");

namespace {

const QString kRadioMode = QStringLiteral("电台");
const QString kAnthemMode = QStringLiteral("国歌");
const QString kChosenFileMode = QStringLiteral("点歌");
const QString kAnthemCaption = QStringLiteral("升旗音乐");

bool StationInList(int station)
{
    // Station numbers are 1-based, so 0 or a number beyond the URL list is rejected.
    return station >= 1 && station <= appState().stationUrls.size();
}

void PlayStation(int station)
{
    const AppState &s = appState();
    SetPlayerAddress(s.stationUrls.value(station - 1));
    mainWindow().NowPlayingLabel->setText(s.stationNames.value(station - 1)
                                          + QStringLiteral("-播电台"));
}

// The clip player lives with the main window, so that it is gone before the
// application object is.
QPointer<platform::MemorySoundPlayer> theClipPlayer;

platform::MemorySoundPlayer *ClipPlayer()
{
    // Created on first use, and only while the main window exists; otherwise null. The QPointer
    // clears when the main window deletes it.
    if (!theClipPlayer && mainWindowExists())
        theClipPlayer = new platform::MemorySoundPlayer(&mainWindow());
    return theClipPlayer.data();
}

} // namespace

void StartRadio()
{
    AppState &s = appState();
    // Stopping comes first, so an invalid station leaves the stopped preset in place.
    StopAllPlayback();
    if (!StationInList(s.stationIndex))
        return;
    SetButtonsForRadio();
    s.playMode = kRadioMode;
    PlayStation(s.stationIndex);
    PlayThroughControls();
}

void TuneNextStation()
{
    AppState &s = appState();
    const int count = static_cast<int>(s.stationUrls.size());
    // Wraps from the last station to 1: with 3 stations, tuned 3 gives 1 and tuned 0 gives 1. With
    // no stations, next fails StationInList and nothing changes.
    const int next = (s.tunedStation == count && count > 0) ? 1 : s.tunedStation + 1;
    if (!StationInList(next))
        return;
    s.tunedStation = next;
    PlayStation(next);
    // Any playing clip is stopped alongside the new station.
    StopMemorySound();
    s.playMode = kRadioMode;
    PlayThroughControls();
}

void PlayAnthem()
{
    AppState &s = appState();
    StopAllPlayback();
    s.playMode = kAnthemMode;
    SetButtonsForSingleItem();
    s.playPath = s.dataDir + QStringLiteral("/升旗音乐.mp3");
    StartPlayback(s.playPath);
    mainWindow().NowPlayingLabel->setText(kAnthemCaption);
}

QString PickMediaDialog()
{
    return platform::FileDialog::getOpenFileName(&mainWindow(), QString(), MediaFileFilter);
}

void PlayChosenFile()
{
    const QString name = PickMediaDialog();
    // A cancelled dialog gives an empty name and leaves playback untouched.
    if (name.isEmpty())
        return;
    AppState &s = appState();
    // The label shows only the part after the last '/'.
    mainWindow().NowPlayingLabel->setText(name.section(u'/', -1));
    s.playPath = name;
    s.playMode = kChosenFileMode;
    StopAllPlayback();
    SetPlayerAddress(s.playPath);
    StartProgressTimer();
    SetButtonsForSingleItem();
    PlayThroughControls();
    platform::Pause(300);
    TakeCurrentMediaAndLength();
}

void PlayMemorySound(const QByteArray &bytes)
{
    if (platform::MemorySoundPlayer *player = ClipPlayer())
        player->play(bytes);
}

void StopMemorySound()
{
    // This uses the pointer directly, so stopping never creates a clip player.
    if (theClipPlayer)
        theClipPlayer->stop();
}
