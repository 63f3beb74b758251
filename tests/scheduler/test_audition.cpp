#include "scheduler/Audition.h"

#include "platform/DateFormat.h"
#include "platform/MediaPlayer.h"
#include "scheduler/BellClock.h"

#include "support/GridInput.h"
#include "support/Recorders.h"
#include "support/SoundFiles.h"
#include "support/SpokenTexts.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TimetableDays.h"
#include "support/WindowsColours.h"

#include <QDir>

namespace {

const QString kDefault = QStringLiteral("默认");

struct Row {
    QString time;
    QString bell;
    QString track;
};

// Records message boxes with their titles.
class TitledMessages : public RecordingMessageBox
{
public:
    void showTitled(const QString &text, platform::MessageIcon icon, const QString &title) override
    {
        show(text, icon);
        titles.append(title);
    }
    QStringList titles;
};

// The main window over a data folder of short real sounds, the player's
// controls taken as a load takes them, a station and a music track.
class AuditionTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        appState().playerControls = m_window->MediaPlayer->controls();
        QDir().mkpath(dataPath(QStringLiteral("铃声")));
        QDir().mkpath(dataPath(QStringLiteral("音乐")));
        // Every sound a case plays is there, so the player is still playing
        // when the test looks (a missing file ends at once).
        for (const QString &bell : {QStringLiteral("上课"), QStringLiteral("下课"), QStringLiteral("+下课")})
            ASSERT_TRUE(WriteToneWav(bellPath(bell), 1.5));
        ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("铃声/语音.wav")), 2.5));
        ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("音乐/一.wav")), 3.0));
        ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("电台.wav")), 3.0));
        ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("自选.wav")), 2.0));
        appState().musicFiles = {QStringLiteral("一.wav")};
        appState().musicIndex = 1;
        appState().stationNames = {QStringLiteral("本地台")};
        appState().stationUrls = {dataPath(QStringLiteral("电台.wav"))};
        appState().stationIndex = 1;
        // As at start-up, before the operator has moved the cursor.
        appState().selectedRow = 1;
    }

    // The timetable and the view as a load fills them.
    void setTimetable(const QList<Row> &rows)
    {
        AppState &s = appState();
        s.timetableTimes.clear();
        s.timetableBells.clear();
        s.timetableTracks.clear();
        platform::GridControl &grid = *m_window->TimetableListGrid;
        grid.setGridRowCount(int(rows.size()) + 1);
        grid.setTextCell(0, 0, QStringLiteral("铃音"));
        grid.setTextCell(0, 1, QStringLiteral("播放时间"));
        for (int b = 1; b <= rows.size(); ++b) {
            const Row &row = rows.at(b - 1);
            s.timetableTimes.append(row.time);
            s.timetableBells.append(row.bell);
            s.timetableTracks.append(row.track);
            for (int w = 1; w <= 7; ++w)
                s.timetableWeekdays[size_t(w)].append(QStringLiteral("是"));
            grid.setTextCell(b, 0, row.bell);
            grid.setTextCell(b, 1, row.time);
        }
        s.timetableRowCount = int(rows.size());
    }

    void audition()
    {
        m_pause.taken.clear();
        m_window->AuditionButton->click();
    }

    QString playerUrl() const { return m_window->MediaPlayer->URL(); }
    bool playerPlaying() const
    {
        const QString status = m_window->MediaPlayer->status();
        return status != platform::MediaPlayer::kStatusReady
            && status != platform::MediaPlayer::kStatusStopped;
    }
    QString label() const { return m_window->NowPlayingLabel->text(); }
    // The single-item (and music) presets show Pause; the stopped one shows Play.
    bool pauseShown() const { return m_window->PauseButton->isVisibleTo(m_window.get()); }

    quint32 rowColour(int row) const
    {
        const quint32 colour = m_window->TimetableListGrid->cellColour(row, 0);
        EXPECT_EQ(m_window->TimetableListGrid->cellColour(row, 1), colour) << "row " << row;
        return colour;
    }

    TestClock m_clock{Monday(10, 0, 0)};
    InstantPause m_pause{&m_clock};
};

} // namespace

// Before any click the first row plays; the audition touches neither the
// view, nor the amplifier's hold, nor the switch-off moment.
TEST_F(AuditionTest, PlaysRowOneBeforeAnyClick)
{
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课"), kDefault},
                  {QStringLiteral("9:00:00"), QStringLiteral("下课"), kDefault}});
    const QDateTime autoOff = Monday(9, 0, 0);
    appState().autoOffTime = autoOff;
    appState().ampHeldOn = 0;
    appState().lastRungRow = 2;

    audition();
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("上课")));
    EXPECT_EQ(appState().playPath, bellPath(QStringLiteral("上课")));
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(label(), QStringLiteral("上课"));
    EXPECT_EQ(appState().playMode, QStringLiteral("铃声"));
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    EXPECT_EQ(m_window->SeekBar->maximum(), 1);
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    EXPECT_TRUE(pauseShown());

    EXPECT_EQ(appState().autoOffTime, autoOff);
    EXPECT_EQ(appState().ampHeldOn, 0);
    EXPECT_EQ(appState().lastRungRow, 2);
    EXPECT_EQ(m_window->TimetableListGrid->cursorRow(), -1);
    EXPECT_EQ(rowColour(1), kWhite);
}

// A track of its own plays whatever the bell text, and the label shows the
// track's path.
TEST_F(AuditionTest, RowWithItsOwnTrackPlaysTheTrack)
{
    const QString track = dataPath(QStringLiteral("自选.wav"));
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("播电台"), track}});

    audition();
    EXPECT_EQ(playerUrl(), track);
    EXPECT_EQ(appState().playPath, track);
    EXPECT_EQ(label(), track);
    EXPECT_EQ(appState().playMode, QStringLiteral("铃声"));
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    EXPECT_TRUE(pauseShown());
}

// The operator's cursor turns every row blue and the current one green, and
// the audition follows it; the bell clock's cursor does neither.
TEST_F(AuditionTest, CursorMoveChoosesTheRowAndClearsTheRedMark)
{
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("预备")), 1.0));
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课"), kDefault},
                  {QStringLiteral("9:00:00"), QStringLiteral("下课"), kDefault},
                  {QStringLiteral("10:00:00"), QStringLiteral("预备"), kDefault}});
    m_window->show();

    ClickCell(*m_window->TimetableListGrid, 2, 0);
    EXPECT_EQ(appState().selectedRow, 2);
    EXPECT_EQ(rowColour(1), kBlue);
    EXPECT_EQ(rowColour(2), kGreen);
    EXPECT_EQ(rowColour(3), kBlue);

    // Row 3 rings: red, with the cursor on it, but the audition keeps row 2.
    appState().weekdayOverride = 0;
    m_clock.set(Monday(10, 0, 0));
    OnBellClockTick();
    EXPECT_EQ(rowColour(3), kRed);
    EXPECT_EQ(appState().selectedRow, 2);
    audition();
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));

    ClickCell(*m_window->TimetableListGrid, 1, 0);
    EXPECT_EQ(appState().selectedRow, 1);
    EXPECT_EQ(rowColour(1), kGreen);
    EXPECT_EQ(rowColour(2), kBlue);
    EXPECT_EQ(rowColour(3), kBlue);
    audition();
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("上课")));
}

namespace {

struct KindCase {
    const char *name;
    const char *bell;
    const char *track;
    const char *url; // relative to the data folder
    const char *mode;
    const char *label;
    QList<int> pauses;
    bool pauseShown;
};

class AuditionKindTest : public AuditionTest, public ::testing::WithParamInterface<KindCase>
{
};

} // namespace

TEST_P(AuditionKindTest, PlaysTheRowsSound)
{
    const KindCase &c = GetParam();
    setTimetable({{QStringLiteral("8:00:00"), QString::fromUtf8(c.bell), QString::fromUtf8(c.track)}});
    appState().ampHeldOn = 1;

    audition();
    EXPECT_EQ(playerUrl(), dataPath(QString::fromUtf8(c.url)));
    EXPECT_EQ(appState().playMode, QString::fromUtf8(c.mode));
    EXPECT_EQ(label(), QString::fromUtf8(c.label));
    EXPECT_EQ(m_pause.taken, c.pauses);
    EXPECT_EQ(pauseShown(), c.pauseShown);
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(appState().ampHeldOn, 1) << "no bell of the audition clears the hold";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AuditionKindTest,
    ::testing::Values(
        // The speech recording leaves the buttons as the stop set them.
        KindCase{"Speech", "语音朗读", "默认", "铃声/语音.wav", "铃声", "语音朗读", {300, 300}, false},
        KindCase{"Music", "放音乐", "默认", "音乐/一.wav", "音乐", "一.wav", {300, 300}, true},
        KindCase{"Radio", "播电台", "默认", "电台.wav", "电台", "本地台-播电台", {300}, true},
        // An empty track plays the bell's own sound, as the bell clock does.
        KindCase{"EmptyTrack", "下课", "", "铃声/下课.mp3", "铃声", "下课", {300}, true},
        // A combined bell auditions its first part.
        KindCase{"Combined", "上课+下课", "默认", "铃声/上课.mp3", "铃声", "上课", {300}, true},
        KindCase{"CombinedSpecialFirst", "放音乐+上课", "默认", "音乐/一.wav", "音乐", "一.wav", {300, 300}, true},
        // A text that begins with "+" names a bell of its own.
        KindCase{"LeadingPlus", "+下课", "默认", "铃声/+下课.mp3", "铃声", "+下课", {300}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AuditionTest, WeatherRowSpeaksTheForecast)
{
    m_window->WeatherLabel->setText(QStringLiteral("南京  今天：晴 -3℃～5℃ 北风"));
    appState().weatherFetchDate = platform::FormatDateTime(m_clock.current(), "%y-%m-%d");
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("天气预报"), kDefault}});

    audition();
    EXPECT_EQ(SpokenTexts(), QStringList{QStringLiteral("下面 澄川铃声系统为你播报天气预报:"
                                                        "南京  今天：晴 -3℃～5℃ 北风  天气预报播报完毕")});
    EXPECT_FALSE(playerPlaying());
    EXPECT_EQ(label(), QStringLiteral("天气预报"));
    appState().speechEngine->stop();
}

// Music without a position to play, a station outside the list, and a row the
// view does not have: nothing further plays, and nothing stops the program.
TEST_F(AuditionTest, NothingToPlay)
{
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("放音乐"), kDefault},
                  {QStringLiteral("9:00:00"), QStringLiteral("播电台"), kDefault}});

    for (const int index : {0, 2}) {
        appState().musicIndex = index;
        audition();
        EXPECT_EQ(appState().playMode, QStringLiteral("铃声"));
        // The bell folder has no "放音乐.mp3": the player is given it all the
        // same, and no track of the music list follows.
        EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("放音乐")));
        EXPECT_EQ(label(), QStringLiteral("放音乐"));
    }

    appState().selectedRow = 2;
    appState().stationIndex = 5;
    audition();
    EXPECT_FALSE(playerPlaying());

    for (const int row : {0, -1, 3, 40}) {
        SCOPED_TRACE(row);
        appState().selectedRow = row;
        m_window->MediaPlayer->setURL(QString());
        audition();
        EXPECT_EQ(playerUrl(), QString());
        EXPECT_TRUE(m_pause.taken.isEmpty());
    }
}

TEST_F(AuditionTest, BellTypesListsTheNames)
{
    TitledMessages messages;
    const QStringList kinds = {QStringLiteral("天气预报"), QStringLiteral("放音乐"),
                               QStringLiteral("语音朗读"), QStringLiteral("播电台")};
    appState().bellNames = QStringList{QStringLiteral("上课"), QStringLiteral("下课")} + kinds;
    m_window->BellTypesItem->trigger();
    appState().bellNames = kinds;
    m_window->BellTypesItem->trigger();

    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("上课  下课  天气预报  放音乐  语音朗读  播电台  "));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("天气预报  放音乐  语音朗读  播电台  "));
    EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(messages.titles, (QStringList{QStringLiteral("铃声类型"), QStringLiteral("铃声类型")}));
}
