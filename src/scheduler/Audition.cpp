#include "scheduler/Audition.h"

#include "platform/MessageBox.h"
#include "playback/MusicList.h"
#include "playback/PlayerControl.h"
#include "playback/Radio.h"
#include "playback/WeatherForecast.h"
#include "state/AppState.h"
#include "state/BellKinds.h"
#include "state/Colours.h"
#include "state/DataPaths.h"
#include "state/MainWindow.h"

namespace {

const QString kBellMode = QStringLiteral("铃声");
const QString kMusicMode = QStringLiteral("音乐");

AppState &S()
{
    return appState();
}

// The bell that the audition plays for a bell text: a combined bell plays its
// first part, as the bell clock starts it; the file named after the whole
// text would not exist.
QString AuditionedBell(const QString &bell)
{
    const qsizetype plus = bell.indexOf(u'+');
    return plus > 0 ? bell.left(plus) : bell;
}

void PlayBellOfRow(int row)
{
    MainWindow &w = mainWindow();
    const QString bell = AuditionedBell(w.TimetableListGrid->cellText(row, 0));
    S().playPath = BellSoundPath(bell);
    w.NowPlayingLabel->setText(bell);
    StopAllPlayback();
    StartPlayback(S().playPath);
    SetButtonsForSingleItem();

    if (bell == kSpeech) {
        StopAllPlayback();
        S().playPath = SpeechRecordingPath();
        StartPlayback(S().playPath);
    } else if (bell == kWeather) {
        StopAllPlayback();
        SpeakWeatherForecast();
    } else if (bell == kMusic) {
        // A music position beyond the folder's files (the folder changed
        // after it was saved) starts nothing, as no position does.
        if (S().musicIndex > 0 && S().musicIndex <= S().musicFiles.size()) {
            S().playMode = kMusicMode;
            StopAllPlayback();
            S().playPath = CurrentMusicTrackPath();
            SetButtonsForMusic();
            StartMusicPlayback();
        }
    } else if (bell == kRadio) {
        StartRadio();
    }
}

void PlayOwnTrack(const QString &track)
{
    S().playPath = track;
    mainWindow().NowPlayingLabel->setText(track);
    StopAllPlayback();
    StartPlayback(S().playPath);
    SetButtonsForSingleItem();
}

} // namespace

void OnTimetableListCursorMoved()
{
    platform::GridControl &grid = *mainWindow().TimetableListGrid;
    const int rows = grid.gridRowCount() - 1;
    grid.setRangeColour(1, 0, rows, 1, kTimetableRowsColour);
    S().selectedRow = grid.cursorRow();
    grid.setRangeColour(S().selectedRow, 0, S().selectedRow, 1, kCursorRowColour);
}

void OnAuditionClicked()
{
    const int row = S().selectedRow;
    if (row < 1 || row > S().timetableRowCount)
        return;
    S().playMode = kBellMode;
    const QString track = S().timetableTracks.value(row - 1);
    // An empty track plays the bell's own sound, as the bell clock rings it.
    if (track == kDefaultTrack || track.isEmpty())
        PlayBellOfRow(row);
    else
        PlayOwnTrack(track);
}

void ShowBellTypes()
{
    QString text;
    for (const QString &entry : S().bellNames)
        text += entry + QStringLiteral("  ");
    platform::ShowMessage(text, platform::MessageIcon::None, QStringLiteral("铃声类型"));
}
