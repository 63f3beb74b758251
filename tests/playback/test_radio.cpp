/*
 * Drives the radio, anthem, chosen-file and memory-sound commands against a real media player.
 * RadioTest writes a 0.5-second tone for each station and puts its path in appState().stationUrls,
 * next to a name in stationNames, so each station's address is a local file the player really
 * opens and stations are numbered from 1. StartRadio plays stationIndex while TuneNextStation
 * steps on from tunedStation, and the tests check that the two keep apart. playAnthemFirst leaves
 * something playing, so the cases that must change nothing can be checked against it. The file
 * dialog is fed the next name, and the clip player is found among the window's children.
 */
#include "platform/FileDialog.h"
#include "platform/MemorySoundPlayer.h"
#include "playback/MusicList.h"
#include "playback/PlayerControl.h"
#include "playback/Radio.h"

#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/Wait.h"

#include <QDir>

namespace {

// The playMode the radio commands write.
const QString kRadioMode = QStringLiteral("电台");
// Status text of a player that is sounding.
const QString kPlaying = QStringLiteral("正在播放");

// Stations whose addresses are short local tones, so that the player really
// opens them; the player's controls taken as a load takes them.
class RadioTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // Every command here reaches the player through appState().playerControls, so it is set
        // before any of them runs.
        appState().playerControls = m_window->MediaPlayer->controls();
        setStations(3);
    }

    void setStations(int count)
    {
        // Both lists are emptied before refilling, so they stay the same length and a count of 0
        // leaves no stations at all.
        appState().stationNames.clear();
        appState().stationUrls.clear();
        for (int i = 1; i <= count; ++i) {
            const QString url = dataPath(QStringLiteral("station%1.wav").arg(i));
            ASSERT_TRUE(WriteToneWav(url, 0.5));
            appState().stationNames.append(QStringLiteral("电台%1").arg(i));
            appState().stationUrls.append(url);
        }
    }

    QString stationUrl(int i) const { return appState().stationUrls.value(i - 1); }
    QString stationCaption(int i) const
    {
        // The caption of station i is its name followed by "-播电台".
        return QStringLiteral("电台%1-播电台").arg(i);
    }
    QString playerUrl() const { return m_window->MediaPlayer->URL(); }
    QString status() const { return m_window->MediaPlayer->status(); }
    QString caption() const { return m_window->NowPlayingLabel->text(); }
    // isVisibleTo asks whether the widget would show with the main window, so it works even while
    // that window is not on screen.
    bool shown(QWidget *w) const { return w->isVisibleTo(m_window.get()); }

    void expectSingleItemPreset() const
    {
        EXPECT_TRUE(m_window->RadioOnButton->isEnabled());
        EXPECT_FALSE(m_window->TuneButton->isEnabled());
        EXPECT_FALSE(shown(m_window->PlayButton));
        EXPECT_TRUE(shown(m_window->PauseButton));
        EXPECT_TRUE(m_window->PauseButton->isEnabled());
        EXPECT_FALSE(m_window->NextTrackButton->isEnabled());
    }

    // Something that plays before the command under test: the anthem.
    void playAnthemFirst()
    {
        // Written under the name PlayAnthem plays from the data folder, and long enough (4 s) to
        // be still playing while the command under test runs.
        ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("升旗音乐.mp3")), 4.0));
        PlayAnthem();
        // Cleared so the checks see only the pauses of the command under test.
        m_pause.taken.clear();
    }

    platform::MemorySoundPlayer *clipPlayer() const
    {
        // Tests assert it exists once a memory sound has played.
        return m_window->findChild<platform::MemorySoundPlayer *>();
    }

    InstantPause m_pause;
};

} // namespace

TEST_F(RadioTest, StartRadioPlaysTheConfiguredStationWithoutProgress)
{
    playAnthemFirst();
    appState().stationIndex = 2;
    // A different tuned station shows that StartRadio ignores it and leaves it unchanged.
    appState().tunedStation = 3;

    StartRadio();

    EXPECT_EQ(playerUrl(), stationUrl(2));
    EXPECT_EQ(caption(), stationCaption(2));
    EXPECT_EQ(appState().playMode, kRadioMode);
    EXPECT_EQ(appState().tunedStation, 3);
    // StartRadio does not write playPath, so the anthem's path stays.
    EXPECT_EQ(appState().playPath, dataPath(QStringLiteral("升旗音乐.mp3")));
    EXPECT_NE(status(), platform::MediaPlayer::kStatusReady);
    // Preset Radio: no pause, no stepping, only tuning.
    EXPECT_FALSE(m_window->RadioOnButton->isEnabled());
    EXPECT_TRUE(m_window->TuneButton->isEnabled());
    EXPECT_TRUE(shown(m_window->PauseButton));
    EXPECT_FALSE(m_window->PauseButton->isEnabled());
    EXPECT_FALSE(m_window->PlayButton->isEnabled());
    // Radio runs without the progress timer and without a wait.
    EXPECT_EQ(m_window->ProgressTimer->period(), 0);
    EXPECT_EQ(m_window->SeekBar->value(), 0);
    // No pause: a station starts without the wait a track or the anthem takes.
    EXPECT_TRUE(m_pause.taken.isEmpty());
}

TEST_F(RadioTest, TuneStepsFromTheStationTunedLastAndWraps)
{
    struct Case {
        int tuned;
        int plays;
    };
    // Stepping from the last station (3) or from none (0) gives station 1; otherwise the next one
    // plays.
    for (const Case &c : {Case{3, 1}, Case{0, 1}, Case{1, 2}, Case{2, 3}}) {
        SCOPED_TRACE(c.tuned);
        appState().tunedStation = c.tuned;
        TuneNextStation();
        EXPECT_EQ(appState().tunedStation, c.plays);
        EXPECT_EQ(playerUrl(), stationUrl(c.plays));
        EXPECT_EQ(caption(), stationCaption(c.plays));
        EXPECT_EQ(appState().playMode, kRadioMode);
    }
}

TEST_F(RadioTest, TuneAndStartRadioKeepTheirOwnStations)
{
    setStations(5);
    appState().stationIndex = 3;
    // The two positions start equal and must part: StartRadio always plays station 3, while tuning
    // goes 3 to 4 and then 4 to 5, continuing from where it last stopped even after a StartRadio.
    appState().tunedStation = 3; // as a load leaves it

    StartRadio();
    EXPECT_EQ(playerUrl(), stationUrl(3));
    TuneNextStation();
    EXPECT_EQ(playerUrl(), stationUrl(4));
    StopAllPlayback();
    StartRadio();
    EXPECT_EQ(playerUrl(), stationUrl(3));
    TuneNextStation();
    EXPECT_EQ(playerUrl(), stationUrl(5));
    EXPECT_EQ(appState().stationIndex, 3);
}

// "调台" during a music-list track: the station replaces the track, but the
// buttons and the progress timer stay, and the list no longer continues.
TEST_F(RadioTest, TuneDuringMusicKeepsTheMusicButtons)
{
    QDir().mkpath(dataPath(QStringLiteral("音乐")));
    // Only track 1's file is written, and it is all this test plays.
    ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("音乐/一.wav")), 0.5));
    appState().musicFiles = QStringList{QStringLiteral("一.wav"), QStringLiteral("二.wav")};
    appState().musicIndex = 1;
    appState().musicRandom = QStringLiteral("否");
    PlayCurrentTrack();
    appState().tunedStation = 1;

    TuneNextStation();

    EXPECT_EQ(playerUrl(), stationUrl(2));
    EXPECT_EQ(appState().playMode, kRadioMode);
    // The music buttons and the running timer stay, even though the mode is now radio.
    EXPECT_TRUE(m_window->NextTrackButton->isEnabled());
    EXPECT_FALSE(m_window->TuneButton->isEnabled());
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);

    appState().playerControls->stop();
    // Stopped in radio mode, the tick continues nothing: the position stays 1 and the station's
    // address stays in the player.
    OnProgressTick();
    EXPECT_EQ(appState().musicIndex, 1);
    EXPECT_EQ(playerUrl(), stationUrl(2));
}

TEST_F(RadioTest, StartRadioOutsideTheStationListStopsAndPlaysNothing)
{
    struct Case {
        const char *name;
        int stations;
        int index;
    };
    // Positions 0, 4 beyond three stations, -1, and a valid-looking 1 with no stations at all.
    for (const Case &c : {Case{"index 0", 3, 0}, Case{"index beyond", 3, 4},
                          Case{"negative", 3, -1}, Case{"no stations", 0, 1}}) {
        SCOPED_TRACE(c.name);
        setStations(c.stations);
        playAnthemFirst();
        appState().stationIndex = c.index;

        StartRadio();

        // The anthem is stopped, yet its mode and caption are left, and the stopped preset is
        // applied.
        EXPECT_EQ(status(), platform::MediaPlayer::kStatusReady);
        EXPECT_EQ(appState().playMode, QStringLiteral("国歌"));
        EXPECT_EQ(caption(), QStringLiteral("升旗音乐"));
        EXPECT_EQ(m_window->ProgressTimer->period(), 0);
        // Preset Stopped.
        EXPECT_TRUE(shown(m_window->PlayButton));
        EXPECT_FALSE(shown(m_window->PauseButton));
        EXPECT_TRUE(m_window->RadioOnButton->isEnabled());
        EXPECT_FALSE(m_window->TuneButton->isEnabled());
    }
}

TEST_F(RadioTest, TuneWithoutAStationToStepToChangesNothing)
{
    struct Case {
        const char *name;
        int stations;
        int tuned;
    };
    // Beyond the list, negative, or no stations: tuning has nothing to step to.
    for (const Case &c : {Case{"beyond", 3, 5}, Case{"negative", 3, -2},
                          Case{"no stations", 0, 0}}) {
        SCOPED_TRACE(c.name);
        setStations(c.stations);
        playAnthemFirst();
        // A clip is played as well, to show that a failed tune does not silence it the way a
        // successful tune does.
        PlayMemorySound(ToneWav(4.0));
        appState().tunedStation = c.tuned;

        TuneNextStation();

        // The tuned position, the anthem in the player, its caption and mode, and the clip all
        // stay as they were.
        EXPECT_EQ(appState().tunedStation, c.tuned);
        EXPECT_EQ(playerUrl(), dataPath(QStringLiteral("升旗音乐.mp3")));
        EXPECT_EQ(caption(), QStringLiteral("升旗音乐"));
        EXPECT_EQ(appState().playMode, QStringLiteral("国歌"));
        EXPECT_TRUE(clipPlayer()->isPlaying());
    }
}

TEST_F(RadioTest, AnthemPlaysTheDataFoldersFlagRaisingMusic)
{
    // An old caption first, so the check below proves PlayAnthem writes its own.
    m_window->NowPlayingLabel->setText(QStringLiteral("旧"));
    ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("升旗音乐.mp3")), 2.4));

    PlayAnthem();

    const QString path = dataPath(QStringLiteral("升旗音乐.mp3"));
    EXPECT_EQ(appState().playPath, path);
    EXPECT_EQ(playerUrl(), path);
    EXPECT_EQ(appState().playMode, QStringLiteral("国歌"));
    EXPECT_EQ(caption(), QStringLiteral("升旗音乐"));
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    // A 2.4-second tone gives a seek bar maximum of 2, counted in whole seconds.
    EXPECT_EQ(m_window->SeekBar->maximum(), 2);
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    expectSingleItemPreset();
}

TEST_F(RadioTest, AnthemWithoutItsFileStillShowsItsCaption)
{
    PlayAnthem();
    EXPECT_EQ(caption(), QStringLiteral("升旗音乐"));
    EXPECT_EQ(appState().playMode, QStringLiteral("国歌"));
    // Without the file, the player's failure shows only later, as a stopped status.
    ASSERT_TRUE(WaitUntil([&] { return status() == platform::MediaPlayer::kStatusStopped; }));
}

TEST_F(RadioTest, ChosenFilePlaysThePickedPathCaptionedWithItsName)
{
    QDir().mkpath(dataPath(QStringLiteral("歌曲")));
    const QString path = dataPath(QStringLiteral("歌曲/校歌.mp3"));
    ASSERT_TRUE(WriteToneWav(path, 1.5));
    // The dialog stub returns this path as the next choice.
    platform::FileDialog::setNextFileName(path);

    PlayChosenFile();

    // The caption is the file name alone, without its folder.
    EXPECT_EQ(caption(), QStringLiteral("校歌.mp3"));
    EXPECT_EQ(playerUrl(), path);
    EXPECT_EQ(appState().playPath, path);
    EXPECT_EQ(appState().playMode, QStringLiteral("点歌"));
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    // 1.5 seconds gives a maximum of 1.
    EXPECT_EQ(m_window->SeekBar->maximum(), 1);
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    expectSingleItemPreset();
    ASSERT_TRUE(WaitUntil([&] { return status() == kPlaying; }));
}

TEST_F(RadioTest, CancelledChoiceLeavesThePlayingItemAlone)
{
    playAnthemFirst();
    ASSERT_TRUE(WaitUntil([&] { return status() == kPlaying; }));
    // An empty name is what a cancelled dialog returns.
    platform::FileDialog::setNextFileName(QString());

    PlayChosenFile();

    EXPECT_EQ(status(), kPlaying);
    EXPECT_EQ(playerUrl(), dataPath(QStringLiteral("升旗音乐.mp3")));
    EXPECT_EQ(caption(), QStringLiteral("升旗音乐"));
    EXPECT_EQ(appState().playMode, QStringLiteral("国歌"));
    // No pause: nothing was started.
    EXPECT_TRUE(m_pause.taken.isEmpty());
}

TEST_F(RadioTest, MediaFilterOffersBothGroupsInAnyCase)
{
    // The filter text splits on ";;" into a music group and a film group, each listing its
    // extensions in both upper and lower case.
    const QStringList groups = platform::FileDialog::toQtFilter(MediaFileFilter).split(QStringLiteral(";;"));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].startsWith(QStringLiteral("音乐文件 (*.MP3 *.mp3 *.WAV *.wav")));
    EXPECT_TRUE(groups[0].contains(QStringLiteral("*.midi *.MIDI")));
    EXPECT_TRUE(groups[1].startsWith(QStringLiteral("电影文件 (*.DAT *.dat")));
    EXPECT_TRUE(groups[1].endsWith(QStringLiteral("*.mp2 *.MP2)")));
}

TEST_F(RadioTest, MemorySoundPlaysApartFromThePlayerAndStops)
{
    // With no clip playing, a stop does nothing.
    StopMemorySound(); // none plays: nothing happens
    PlayMemorySound(ToneWav(4.0));
    ASSERT_NE(clipPlayer(), nullptr);
    EXPECT_TRUE(clipPlayer()->isPlaying());
    // The clip plays apart from the media player, which stays Ready.
    EXPECT_EQ(status(), platform::MediaPlayer::kStatusReady);

    // A stop of the player leaves the clip; tuning a station silences it.
    StopAllPlayback();
    EXPECT_TRUE(clipPlayer()->isPlaying());
    StartRadio();
    EXPECT_TRUE(clipPlayer()->isPlaying());
    TuneNextStation();
    EXPECT_FALSE(clipPlayer()->isPlaying());

    PlayMemorySound(ToneWav(4.0));
    EXPECT_TRUE(clipPlayer()->isPlaying());
    StopMemorySound();
    EXPECT_FALSE(clipPlayer()->isPlaying());
}
