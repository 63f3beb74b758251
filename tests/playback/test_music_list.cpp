/*
 * Drives the music-list commands of the main window against a real media player and checks every
 * place a start shows: the position in appState().musicIndex, the player's address, playPath, the
 * caption, the buttons, the progress timer and the saved "音乐位置" setting. MusicListTest writes real
 * tone files into the data folder's "音乐" folder and names them in appState().musicFiles, so
 * positions are 1-based into that list, while the list window's rows are 0-based. InstantPause
 * records the pause each start asks for instead of waiting it out. Continuation is tested by
 * stopping the player and calling OnProgressTick once, or by letting a short track really end.
 */
#include "playback/MusicList.h"
#include "playback/MusicListWindow.h"
#include "playback/PlayerControl.h"
#include "state/Settings.h"

#include "support/GridInput.h"
#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/Wait.h"

#include <QDir>

namespace {

// Both the folder under the data path that holds the tracks and the playMode a music-list start
// writes; the tests compare playMode against it.
const QString kMusic = QStringLiteral("音乐");
// Read back as text: an empty QString wherever no continuation, double click or earlier write left
// a value.
const QString kPositionKey = QStringLiteral("音乐位置");
// Status text of a player that is sounding; tests wait for it, because a start does not reach it
// at once.
const QString kPlaying = QStringLiteral("正在播放");

// A music folder of real short tones, the player's controls taken as a load
// takes them, and pauses that take no time.
class MusicListTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, so m_window exists before its player's controls are taken.
        SystemFixture::SetUp();
        // PlayCurrentTrack, the continuation and the tests' own stop() calls all go through
        // appState().playerControls, so it must be set before any of them.
        appState().playerControls = m_window->MediaPlayer->controls();
        // Three 3-second tracks, so the positions 1 to 3 are valid and none ends on its own during
        // a test.
        setTracks({QStringLiteral("一.wav"), QStringLiteral("二.wav"), QStringLiteral("三.wav")});
    }

    // Long enough not to end while a test runs, unless it waits for that.
    void setTracks(const QStringList &names, double seconds = 3.0)
    {
        // mkpath also succeeds when the folder already exists, so a second call from a test is
        // harmless.
        QDir().mkpath(dataPath(kMusic));
        // An ASSERT here returns only from setTracks, and the calling test goes on.
        for (const QString &name : names)
            ASSERT_TRUE(WriteToneWav(trackPath(name), seconds));
        // The list becomes exactly these names; a test that needs entries whose files were not
        // rewritten sets musicFiles itself afterwards.
        appState().musicFiles = names;
    }

    // The full path a start is expected to give the player and to store in playPath.
    QString trackPath(const QString &name) const { return dataPath(kMusic + u'/' + name); }
    // Takes a 1-based position; QList::value gives an empty QString outside the list, so track(0)
    // is empty rather than undefined.
    QString track(int index) const { return appState().musicFiles.value(index - 1); }
    QString playerUrl() const { return m_window->MediaPlayer->URL(); }
    QString status() const { return m_window->MediaPlayer->status(); }

    // Starts track index of the list as "放音乐" does.
    void playTrack(int index)
    {
        // Sets the position the same way a step or load would before starting.
        appState().musicIndex = index;
        PlayCurrentTrack();
        // Checked so that a later stop() really stops a playing track and the tick that follows
        // has something to continue from.
        ASSERT_NE(status(), platform::MediaPlayer::kStatusStopped);
    }

    void expectPlaying(int index) const
    {
        // All five places must agree: for track 2 the index is 2, both paths end in "音乐/二.wav",
        // the caption is the bare file name "二.wav", and the progress timer runs at 100.
        EXPECT_EQ(appState().musicIndex, index);
        EXPECT_EQ(playerUrl(), trackPath(track(index)));
        EXPECT_EQ(appState().playPath, trackPath(track(index)));
        EXPECT_EQ(m_window->NowPlayingLabel->text(), track(index));
        EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    }

    void openListWindow()
    {
        // The button toggles the window, so a second call to openListWindow would close it
        // instead.
        OnMusicListButtonClicked();
        ASSERT_NE(musicListWindow(), nullptr);
    }

    // Collects the length of each pause a start takes; one start records the single entry 300.
    InstantPause m_pause;
};

// One stepping case: the position before, the direction (true for next) and the position that must
// play. The name becomes the test's name.
struct StepCase {
    const char *name;
    int from;
    bool next;
    int to;
};

class MusicStepTest : public MusicListTest, public ::testing::WithParamInterface<StepCase>
{
};

} // namespace

// Stepping wraps around and also finds its way back from a position outside
// the list (a missing "音乐位置" reads 0; a saved one may lie beyond a list
// that has since shrunk).
TEST_P(MusicStepTest, StepsWithWrapAround)
{
    const StepCase &c = GetParam();
    // The starting position can be 0, negative or beyond the list, as the cases show.
    appState().musicIndex = c.from;
    // Stepping while another item plays starts the track but does not make
    // it a music-list track that continues.
    appState().playMode = QStringLiteral("国歌");
    // Goes through the button handlers, not PlayNextTrack and PlayPreviousTrack, so the buttons'
    // own effects are checked too.
    if (c.next)
        OnNextTrackClicked();
    else
        OnPreviousTrackClicked();

    expectPlaying(c.to);
    EXPECT_EQ(appState().playMode, QStringLiteral("国歌"));
    // Playing shows Pause instead of Play, and both stay enabled.
    EXPECT_FALSE(m_window->PlayButton->isVisibleTo(m_window.get()));
    EXPECT_TRUE(m_window->PauseButton->isVisibleTo(m_window.get()));
    EXPECT_TRUE(m_window->PlayButton->isEnabled());
    EXPECT_TRUE(m_window->PauseButton->isEnabled());
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    // Stepping does not save the position.
    EXPECT_EQ(ReadSetting(kPositionKey), QString());
}

// Wrapping is counted on the list of three: next from 3 gives 1 and previous from 1 gives 3. A
// position outside the list (0, 7, -4) goes to 1 on next and to 3, the last, on previous. The
// lambda gives each case its name, so each name must be a valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, MusicStepTest,
    ::testing::Values(StepCase{"NextOnLastPlaysFirst", 3, true, 1},
                      StepCase{"PreviousOnFirstPlaysLast", 1, false, 3},
                      StepCase{"NextInside", 2, true, 3}, StepCase{"PreviousInside", 2, false, 1},
                      StepCase{"NextFromNoPosition", 0, true, 1},
                      StepCase{"PreviousFromNoPosition", 0, false, 3},
                      StepCase{"NextFromBeyondList", 7, true, 1},
                      StepCase{"PreviousFromBeyondList", 7, false, 3},
                      StepCase{"NextFromNegative", -4, true, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MusicListTest, PlayCurrentTrackStartsTheTrackAsMusic)
{
    appState().musicIndex = 2;
    PlayCurrentTrack();

    expectPlaying(2);
    // Unlike a step, PlayCurrentTrack makes the track a music-list track, which is what lets it
    // continue when it ends.
    EXPECT_EQ(appState().playMode, kMusic);
    EXPECT_TRUE(m_window->PreviousTrackButton->isEnabled());
    EXPECT_TRUE(m_window->NextTrackButton->isEnabled());
    // A music-list track disables tuning and enables stepping.
    EXPECT_FALSE(m_window->TuneButton->isEnabled());
    EXPECT_EQ(m_window->SeekBar->value(), 0);
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    EXPECT_EQ(ReadSetting(kPositionKey), QString());
}

TEST_F(MusicListTest, PlayCurrentTrackWithoutATrackChangesNothing)
{
    struct Case {
        const char *name;
        QStringList files;
        int index;
    };
    // The three ways of having no track to play: position 0, a negative position, and an empty
    // list with an otherwise valid position.
    for (const Case &c : {Case{"no position", appState().musicFiles, 0},
                          Case{"negative position", appState().musicFiles, -1},
                          Case{"empty list", {}, 1}}) {
        SCOPED_TRACE(c.name);
        appState().musicFiles = c.files;
        appState().musicIndex = c.index;
        // A mode other than music, so the check below shows that the mode is left as it was.
        appState().playMode = QStringLiteral("点歌");
        PlayCurrentTrack();
        EXPECT_EQ(playerUrl(), QString());
        EXPECT_EQ(appState().playMode, QStringLiteral("点歌"));
        EXPECT_EQ(appState().musicIndex, c.index);
        // No pause means no start was even begun.
        EXPECT_TRUE(m_pause.taken.isEmpty());
    }
}

TEST_F(MusicListTest, PlayCurrentTrackBeyondTheListStartsAtTheFirst)
{
    // Beyond a list of three, the start falls back to the first track, as stepping forward does.
    appState().musicIndex = 9;
    PlayCurrentTrack();
    expectPlaying(1);
    EXPECT_EQ(appState().playMode, kMusic);
}

TEST_F(MusicListTest, SteppingAnEmptyListDoesNothing)
{
    appState().musicFiles.clear();
    // Covers no position, a valid-looking position and one beyond the list; neither direction may
    // move it.
    for (int index : {0, 1, 5}) {
        appState().musicIndex = index;
        PlayNextTrack();
        PlayPreviousTrack();
        EXPECT_EQ(appState().musicIndex, index);
    }
    EXPECT_EQ(playerUrl(), QString());
    EXPECT_EQ(m_window->NowPlayingLabel->text(), QString());
}

// The real end of a track: the running progress timer notices the stopped
// player and starts the next track, saving the new position.
TEST_F(MusicListTest, EndedTrackIsFollowedByTheNextInOrder)
{
    // Only the track that plays first ends soon.
    setTracks({QStringLiteral("三.wav")}, 0.5);
    // SetUp wrote all three files at 3 seconds, and setTracks just rewrote 三.wav at 0.5 seconds,
    // so only track 3 ends soon. Track 1, which follows it by wrapping, lasts 3 seconds and is
    // still playing when checked.
    appState().musicFiles = QStringList{QStringLiteral("一.wav"), QStringLiteral("二.wav"),
                                        QStringLiteral("三.wav")};
    // "否" asks for the next track in order rather than a random one.
    appState().musicRandom = QStringLiteral("否");
    playTrack(3);
    // Waits for both, because the position changes before the new track reports that it is
    // playing.
    ASSERT_TRUE(WaitUntil([&] { return appState().musicIndex == 1 && status() == kPlaying; }))
        << appState().musicIndex << " " << status().toStdString();

    expectPlaying(1);
    // A continuation saves its new position, unlike a step.
    EXPECT_EQ(ReadSetting(kPositionKey), QStringLiteral("1"));
    EXPECT_EQ(appState().playMode, kMusic);
}

TEST_F(MusicListTest, StoppedTrackContinuesOnlyWithRandomTextYesOrNo)
{
    struct Case {
        const char *random;
        bool follows;
    };
    // Only the exact text "否" continues in order; an empty value, other text and "是" with a
    // trailing space all leave the stopped track as it is.
    for (const Case &c : {Case{"否", true}, Case{"", false}, Case{"随便", false}, Case{"是 ", false}}) {
        SCOPED_TRACE(c.random);
        appState().musicRandom = QString::fromUtf8(c.random);
        // Cleared each round, so a save made by this round's tick can be told from one made
        // earlier.
        WriteSetting(kPositionKey, QString());
        playTrack(1);
        appState().playerControls->stop();
        ASSERT_EQ(status(), platform::MediaPlayer::kStatusStopped);

        // One tick stands in for the running progress timer noticing the stopped player.
        OnProgressTick();

        if (c.follows) {
            expectPlaying(2);
            EXPECT_EQ(ReadSetting(kPositionKey), QStringLiteral("2"));
        } else {
            EXPECT_EQ(appState().musicIndex, 1);
            EXPECT_EQ(playerUrl(), trackPath(track(1)));
            EXPECT_EQ(status(), platform::MediaPlayer::kStatusStopped);
            EXPECT_EQ(ReadSetting(kPositionKey), QString());
            // The progress timer keeps ticking over the silent player.
            EXPECT_EQ(m_window->ProgressTimer->period(), 100);
        }
    }
}

TEST_F(MusicListTest, PausedOrOtherModeDoesNotContinue)
{
    appState().musicRandom = QStringLiteral("否");
    playTrack(1);
    // A paused player must not be taken for a finished one.
    OnPauseButtonClicked();
    OnProgressTick();
    EXPECT_EQ(appState().musicIndex, 1);

    appState().playerControls->stop();
    // Stopped, but in radio mode: only music mode continues.
    appState().playMode = QStringLiteral("电台");
    OnProgressTick();
    EXPECT_EQ(appState().musicIndex, 1);
    EXPECT_EQ(status(), platform::MediaPlayer::kStatusStopped);
}

TEST_F(MusicListTest, RandomContinuationDrawsATrackOfTheList)
{
    appState().musicRandom = QStringLiteral("是");
    // Five draws, each starting from track 2; the draw is checked only to land inside the list and
    // to be played and saved.
    for (int round = 0; round < 5; ++round) {
        playTrack(2);
        appState().playerControls->stop();
        OnProgressTick();
        const int index = appState().musicIndex;
        ASSERT_GE(index, 1);
        ASSERT_LE(index, 3);
        expectPlaying(index);
        EXPECT_EQ(ReadSetting(kPositionKey), QString::number(index));
    }
}

TEST_F(MusicListTest, RandomContinuationWithOneFilePlaysItAgain)
{
    // With a single file, the random draw can only pick position 1, the track that just ended.
    appState().musicFiles = QStringList{QStringLiteral("二.wav")};
    appState().musicRandom = QStringLiteral("是");
    playTrack(1);
    appState().playerControls->stop();
    OnProgressTick();
    expectPlaying(1);
    // Playing again means a fresh start, not the stopped player left as it was.
    EXPECT_NE(status(), platform::MediaPlayer::kStatusStopped);
}

// A reload that empties the music folder while a track plays leaves nothing
// to continue with: the ended track is closed and nothing is read.
TEST_F(MusicListTest, ContinuationAfterTheListWasEmptiedStopsQuietly)
{
    // Both the random and the in-order continuation must cope with the emptied list.
    for (const char *random : {"是", "否"}) {
        SCOPED_TRACE(random);
        appState().musicRandom = QString::fromUtf8(random);
        playTrack(2);
        appState().playerControls->stop();
        // Emptied after the stop, as a reload would while the track played.
        appState().musicFiles.clear();
        OnProgressTick();
        // Ready rather than Stopped: the ended track was closed.
        EXPECT_EQ(status(), platform::MediaPlayer::kStatusReady);
        EXPECT_EQ(appState().musicIndex, 2);
        EXPECT_EQ(ReadSetting(kPositionKey), QString());
        // Restored for the next round, whose playTrack(2) needs a list of three.
        appState().musicFiles = QStringList{QStringLiteral("一.wav"), QStringLiteral("二.wav"),
                                            QStringLiteral("三.wav")};
    }
}

TEST_F(MusicListTest, ListWindowShowsTheTracksAndFollowsStepping)
{
    appState().musicIndex = 2;
    openListWindow();
    MusicListWindow *window = musicListWindow();
    // The window's open state is kept as 1 or 0 in appState.
    EXPECT_EQ(appState().musicListOpen, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("音乐列表"));
    EXPECT_FALSE(window->isModal());
    // One row per entry of musicFiles, names in column 0, the time column left empty.
    ASSERT_EQ(window->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(window->MusicListView->topLevelItem(row)->text(0), track(row + 1));
        EXPECT_EQ(window->MusicListView->topLevelItem(row)->text(1), QString());
    }
    EXPECT_EQ(window->MusicListView->headerItem()->text(0), QStringLiteral("歌曲名"));
    EXPECT_EQ(window->MusicListView->headerItem()->text(1), QStringLiteral("时间"));
    // Rows count from 0, so position 2 selects row 1.
    EXPECT_EQ(window->selectedRow(), 1);

    PlayNextTrack();
    EXPECT_EQ(window->selectedRow(), 2);
    PlayNextTrack();
    // Wrapping from position 3 to 1 moves the selection to row 0.
    EXPECT_EQ(window->selectedRow(), 0);

    // "放音乐" does not move the selection.
    appState().musicIndex = 3;
    PlayCurrentTrack();
    EXPECT_EQ(window->selectedRow(), 0);
}

TEST_F(MusicListTest, ListWindowWithoutACurrentTrackSelectsNothing)
{
    appState().musicIndex = 0;
    openListWindow();
    // With no current position the selection is -1, meaning no row.
    EXPECT_EQ(musicListWindow()->selectedRow(), -1);
}

TEST_F(MusicListTest, ButtonTogglesTheWindowAndCloseBoxReopensAtOnce)
{
    openListWindow();
    OnMusicListButtonClicked();
    EXPECT_EQ(appState().musicListOpen, 0);
    EXPECT_EQ(musicListWindow(), nullptr);

    openListWindow();
    // A QPointer becomes null when the window is deleted, so the test can see the closed window
    // go.
    QPointer<MusicListWindow> first = musicListWindow();
    first->close(); // the close box
    EXPECT_EQ(appState().musicListOpen, 0);
    EXPECT_EQ(musicListWindow(), nullptr);

    // Reopens at once, while the closed window may still await deletion; a new window is made
    // instead of the old one being reused.
    openListWindow();
    EXPECT_EQ(appState().musicListOpen, 1);
    EXPECT_NE(musicListWindow(), first.data());
    // Runs the pending deferred deletions, after which the closed window must be gone while the
    // new one stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(musicListWindow(), nullptr);
}

TEST_F(MusicListTest, DoubleClickPlaysTheSelectedRowAndSavesThePosition)
{
    appState().musicIndex = 1;
    appState().playMode = QStringLiteral("电台");
    openListWindow();
    MusicListWindow *window = musicListWindow();
    // Rows count from 0, so row 2 is position 3.
    window->selectRow(2);

    // A double click starts the chosen track as music, even while radio played, and saves its
    // position.
    OnMusicListDoubleClicked();

    expectPlaying(3);
    EXPECT_EQ(appState().playMode, kMusic);
    EXPECT_EQ(ReadSetting(kPositionKey), QStringLiteral("3"));
    EXPECT_TRUE(m_window->NextTrackButton->isEnabled());
}

TEST_F(MusicListTest, DoubleClickWithoutARowToPlayDoesNothing)
{
    appState().musicIndex = 0;
    openListWindow();
    MusicListWindow *window = musicListWindow();

    OnMusicListDoubleClicked(); // nothing selected
    EXPECT_EQ(playerUrl(), QString());

    // A reload shrank the list while the window kept its old rows.
    window->selectRow(2);
    // Row 2 is now beyond a list of one, so the click must neither start anything nor change the
    // position.
    appState().musicFiles = QStringList{QStringLiteral("一.wav")};
    OnMusicListDoubleClicked();
    EXPECT_EQ(playerUrl(), QString());
    EXPECT_EQ(appState().musicIndex, 0);
    EXPECT_EQ(ReadSetting(kPositionKey), QString());
}

TEST_F(MusicListTest, MouseDoubleClickOnARowPlaysIt)
{
    appState().musicIndex = 1;
    openListWindow();
    MusicListWindow *window = musicListWindow();
    // Shown so the rows have real places on screen for the mouse.
    window->show();
    QTreeWidget *view = window->MusicListView;
    const QPoint where = view->visualItemRect(view->topLevelItem(1)).center();
    // Aimed at the centre of row 1, which is position 2.
    DoubleClick(view->viewport(), where);
    // Waited for, since the click arrives through the event loop rather than as a direct call.
    ASSERT_TRUE(WaitUntil([&] { return appState().musicIndex == 2; }));
    expectPlaying(2);
}
