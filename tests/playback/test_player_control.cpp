#include "playback/PlayerControl.h"

#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/Wait.h"

#include <algorithm>

namespace {

// Enabled and visible states of the six preset buttons, in the order
// RadioOn, Tune, Play, Pause, Previous, Next.
struct ButtonStates {
    bool radioOn, tune;
    bool playShown, playEnabled, pauseShown, pauseEnabled;
    bool previous, next;
    friend bool operator==(const ButtonStates &, const ButtonStates &) = default;
};

void PrintTo(const ButtonStates &s, std::ostream *os)
{
    *os << "radioOn=" << s.radioOn << " tune=" << s.tune << " play=" << s.playShown << '/'
        << s.playEnabled << " pause=" << s.pauseShown << '/' << s.pauseEnabled
        << " previous=" << s.previous << " next=" << s.next;
}

ButtonStates CurrentStates()
{
    MainWindow &w = mainWindow();
    return {w.RadioOnButton->isEnabled(),  w.TuneButton->isEnabled(),
            !w.PlayButton->isHidden(),      w.PlayButton->isEnabled(),
            !w.PauseButton->isHidden(),     w.PauseButton->isEnabled(),
            w.PreviousTrackButton->isEnabled(), w.NextTrackButton->isEnabled()};
}

class PlayerControlTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        appState().playerControls = m_window->MediaPlayer->controls();
    }

    QString toneFile(double seconds)
    {
        const QString path = dataPath(QStringLiteral("tone.wav"));
        EXPECT_TRUE(WriteToneWav(path, seconds));
        return path;
    }
};

} // namespace

TEST_F(PlayerControlTest, FormStartsWithTheWindowDefinitionsStates)
{
    EXPECT_EQ(CurrentStates(), (ButtonStates{true, false, true, false, false, false, false, false}));
    EXPECT_TRUE(m_window->StopButton->isEnabled());
}

TEST_F(PlayerControlTest, PresetsWriteTheirStates)
{
    struct Case {
        const char *name;
        void (*preset)();
        ButtonStates expected;
    };
    const Case cases[] = {
        {"music", SetButtonsForMusic, {true, false, false, true, true, true, true, true}},
        {"radio", SetButtonsForRadio, {false, true, false, false, true, false, false, false}},
        {"single", SetButtonsForSingleItem, {true, false, false, true, true, true, false, false}},
        {"stopped", StopAllPlayback, {true, false, true, true, false, false, false, false}},
    };
    // Each preset from each other preset's state, so no cell is left over.
    for (const Case &from : cases) {
        for (const Case &to : cases) {
            from.preset();
            to.preset();
            EXPECT_EQ(CurrentStates(), to.expected) << from.name << " -> " << to.name;
        }
    }
}

TEST_F(PlayerControlTest, StopAllPlaybackWithNothingPlayingResetsEverything)
{
    m_window->ProgressTimer->setPeriod(100);
    appState().playMode = QStringLiteral("音乐");
    m_window->NowPlayingLabel->setText(QStringLiteral("a.mp3"));
    StopAllPlayback();
    EXPECT_EQ(m_window->PlayTimeCanvas->text(), QStringLiteral("00:00/0:00"));
    EXPECT_EQ(m_window->ProgressTimer->period(), 0);
    EXPECT_EQ(m_window->SeekBar->value(), 0);
    EXPECT_EQ(m_window->MediaPlayer->status(), platform::MediaPlayer::kStatusReady);
    // What the routine leaves alone.
    EXPECT_EQ(appState().playMode, QStringLiteral("音乐"));
    EXPECT_EQ(m_window->NowPlayingLabel->text(), QStringLiteral("a.mp3"));
}

TEST(PlayTimeTextTest, LengthIsMinutesAndTwoDigitSeconds)
{
    EXPECT_EQ(PlayTimeText(QStringLiteral("01:23"), 245), QStringLiteral("01:23/4:05"));
    EXPECT_EQ(PlayTimeText(QStringLiteral("00:00"), 3600), QStringLiteral("00:00/60:00"));
    EXPECT_EQ(PlayTimeText(QStringLiteral("00:00"), 0), QStringLiteral("00:00/0:00"));
}

TEST_F(PlayerControlTest, StartPauseSeekAndPlayOnARealSound)
{
    InstantPause pause;
    const QString path = toneFile(3.0);
    StartPlayback(path);
    EXPECT_EQ(pause.taken, QList<int>{300});
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    ASSERT_TRUE(appState().currentMedia);
    EXPECT_EQ(m_window->SeekBar->maximum(), 3);
    ASSERT_TRUE(WaitUntil([] { return appState().playerControls->currentPosition() > 0.2; }));

    SetButtonsForSingleItem();
    OnPauseButtonClicked();
    EXPECT_FALSE(m_window->PlayButton->isHidden());
    EXPECT_TRUE(m_window->PauseButton->isHidden());

    // Moving the bar while paused seeks and resumes; no button changes. It
    // is paused well before the bar's place, once mpv has settled: a resume
    // without the seek would go on from there and fail the bound below.
    WaitUntil([] { return false; }, 200);
    const double pausedAt = appState().playerControls->currentPosition();
    ASSERT_LT(pausedAt, 2.0 - kPositionReportLag) << "paused too late to show the seek";
    m_window->SeekBar->setValue(2);
    EXPECT_FALSE(m_window->PlayButton->isHidden());
    // Resumed from the bar's place: the sound never plays the part between
    // where it was paused and there, as it would without the seek.
    double lowest = 3.0;
    ASSERT_TRUE(WaitUntil([&] {
        const double position = appState().playerControls->currentPosition();
        lowest = std::min(lowest, position);
        return position >= 2.2;
    }));
    EXPECT_GE(lowest, 2.0 - kPositionReportLag) << "paused at " << pausedAt;
    EXPECT_TRUE(m_window->PlayTimeCanvas->text().endsWith(QStringLiteral("/0:03")))
        << m_window->PlayTimeCanvas->text().toStdString();
    ASSERT_TRUE(WaitUntil([this] {
        return m_window->MediaPlayer->status() == platform::MediaPlayer::kStatusStopped;
    }));

    // Play after the end plays the address again and restarts the timer.
    StopAllPlayback();
    appState().playMode = QStringLiteral("音乐");
    OnPlayButtonClicked();
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    EXPECT_TRUE(m_window->NextTrackButton->isEnabled());
    ASSERT_TRUE(WaitUntil([] { return appState().playerControls->currentPosition() > 0.2; }));
    StopAllPlayback();
}

TEST_F(PlayerControlTest, TimerUpdatesNeverSeekAndClosedPlayerSeeksNothing)
{
    // Nothing open: the bar moves, the text is redrawn, nothing is sought.
    m_window->SeekBar->setMaximum(245);
    m_window->SeekBar->setValue(7);
    EXPECT_EQ(m_window->MediaPlayer->status(), platform::MediaPlayer::kStatusReady);
    EXPECT_EQ(m_window->PlayTimeCanvas->text(), QStringLiteral("00:00/4:05"));

    InstantPause pause;
    StartPlayback(toneFile(2.0));
    ASSERT_TRUE(WaitUntil([] { return appState().playerControls->currentPosition() >= 1.0; }));
    OnProgressTick();
    EXPECT_EQ(m_window->SeekBar->value(), int(appState().playerControls->currentPosition()));
    StopAllPlayback();
}
