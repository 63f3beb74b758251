#include "scheduler/BellClock.h"

#include "platform/DateFormat.h"
#include "platform/InstallSettings.h"
#include "platform/MediaPlayer.h"
#include "scheduler/RelayBoard.h"
#include "scheduler/TimetableState.h"

#include "support/OperatorInput.h"
#include "support/PtyPair.h"
#include "support/SoundFiles.h"
#include "support/SpokenTexts.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TimetableDays.h"
#include "support/WindowsColours.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kBellMode = QStringLiteral("铃声");
const QString kMusicMode = QStringLiteral("音乐");
const QString kTrack = QStringLiteral("一.wav");
// What a weather bell speaks over the forecast haveTodaysForecast shows.
const QString kForecastAnnouncement =
    QStringLiteral("下面 澄川铃声系统为你播报天气预报:南京  今天：晴 -3℃～5℃ 北风  天气预报播报完毕");

// The day after the shared Monday. Weekday numbers count Sunday as 1.
const QDate kTuesday = kMonday.addDays(1);
constexpr int kMondayNumber = 2;
constexpr int kTuesdayNumber = 3;

// Flags by weekday number, Sunday first: "是" only on `weekday`.
QStringList OnlyOn(int weekday)
{
    QStringList flags(7, kNo);
    flags[weekday - 1] = kYes;
    return flags;
}

struct Row {
    QString time;
    QString bell;
    QString track = QStringLiteral("默认");
    QStringList flags = QStringList(7, kYes);
};

// A main window over a data folder of short real sounds, the relay board on
// a pty as COM1, the player's controls taken as a load takes them, a test
// clock that the pauses move on, and a music list of one track.
class BellClockTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        platform::WriteInstallSetting(QStringLiteral("relay_device"), m_dir.path() + QStringLiteral("/relay-{n}"));
        m_board = std::make_unique<PtyPair>(m_dir.path() + QStringLiteral("/relay-1"));
        ASSERT_TRUE(m_board->isPlugged());
        SetRelayPortNumber(1);
        appState().playerControls = m_window->MediaPlayer->controls();

        QDir().mkpath(dataPath(QStringLiteral("铃声")));
        QDir().mkpath(dataPath(QStringLiteral("音乐")));
        ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("音乐/") + kTrack), 5.0));
        appState().musicFiles = {kTrack};
        appState().musicIndex = 1;
        appState().slotSeconds = 60;
    }

    void TearDown() override
    {
        m_board.reset();
        SystemFixture::TearDown();
    }

    QString trackPath() const { return dataPath(QStringLiteral("音乐/") + kTrack); }

    void writeBell(const QString &name, double seconds) const
    {
        ASSERT_TRUE(WriteToneWav(bellPath(name), seconds));
    }

    void setTimetable(const QList<Row> &rows)
    {
        AppState &s = appState();
        s.timetableTimes.clear();
        s.timetableBells.clear();
        s.timetableTracks.clear();
        for (int w = 1; w <= 7; ++w)
            s.timetableWeekdays[size_t(w)].clear();
        for (const Row &row : rows) {
            s.timetableTimes.append(row.time);
            s.timetableBells.append(row.bell);
            s.timetableTracks.append(row.track);
            for (int w = 1; w <= 7; ++w)
                s.timetableWeekdays[size_t(w)].append(row.flags.value(w - 1));
        }
        s.timetableRowCount = int(rows.size());
        m_window->TimetableListGrid->setGridRowCount(int(rows.size()) + 1);
    }

    // One tick of the bell clock at `moment`; the pauses it takes are kept.
    void tickAt(const QDateTime &moment)
    {
        m_clock.set(moment);
        m_pause.taken.clear();
        OnBellClockTick();
    }

    // One tick as the bell clock's timer gives it: through the handler's
    // guard, which drops a tick that comes while the last one still runs.
    void tickThroughTimerAt(const QDateTime &moment)
    {
        m_clock.set(moment);
        m_pause.taken.clear();
        emit m_window->BellClockTimer->tick();
    }

    // What the board has received, read up to an end marker of the test's
    // own: a "C" sent now comes after every byte the clock sent before it,
    // so a byte still on its way through the pty cannot slip past the check.
    QByteArray sent(int expected = 0)
    {
        QueryRelayState();
        QByteArray bytes = m_board->read(expected + 1);
        bytes += m_board->drain();
        if (!bytes.endsWith('C'))
            return bytes + " (no end marker)";
        bytes.chop(1);
        return bytes;
    }

    QString playerUrl() const { return m_window->MediaPlayer->URL(); }
    // Open and not stopped: playing, or still opening.
    bool playerPlaying() const
    {
        const QString status = m_window->MediaPlayer->status();
        return status != platform::MediaPlayer::kStatusReady
            && status != platform::MediaPlayer::kStatusStopped;
    }
    QString label() const { return m_window->NowPlayingLabel->text(); }

    // A forecast already fetched today, so that a weather bell speaks without
    // going to the network.
    void haveTodaysForecast(const QDate &today)
    {
        m_window->WeatherLabel->setText(QStringLiteral("南京  今天：晴 -3℃～5℃ 北风"));
        appState().weatherFetchDate = platform::FormatDateTime(QDateTime(today, QTime(6, 23)), "%y-%m-%d");
    }

    TestClock m_clock{Monday(7, 0, 0)};
    InstantPause m_pause{&m_clock};
    std::unique_ptr<PtyPair> m_board;
};

} // namespace

TEST(TimeOfDayText, ReadsTimesAndRefusesTheRest)
{
    const struct {
        const char *text;
        std::optional<QTime> time;
    } cases[] = {
        {"8:00:00", QTime(8, 0, 0)},   {"08:05:07", QTime(8, 5, 7)}, {"8:30", QTime(8, 30, 0)},
        {" 9:01:02 ", QTime(9, 1, 2)}, {"", QTime(0, 0, 0)},         {"0:00:00", QTime(0, 0, 0)},
        {"23:59:59", QTime(23, 59, 59)}, {"abc", std::nullopt},      {"25:00:00", std::nullopt},
        {"8:61", std::nullopt},        {"8", std::nullopt},          {"8:00:00:00", std::nullopt},
        {"2024-03-04 8:00:00", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimeOfDayFromText(QString::fromUtf8(c.text)), c.time);
    }
}

TEST(TimeOfDayText, SameSecondComparesDateAndTimeToTheSecond)
{
    const QDateTime a(kMonday, QTime(8, 0, 0));
    EXPECT_TRUE(SameSecond(a, QDateTime(kMonday, QTime(8, 0, 0, 900))));
    EXPECT_FALSE(SameSecond(a, a.addSecs(1)));
    EXPECT_FALSE(SameSecond(a, QDateTime(kTuesday, QTime(8, 0, 0))));
    // The switch-off moment before the first bell is a moment never met.
    EXPECT_FALSE(SameSecond(QDateTime(), a));
    EXPECT_FALSE(SameSecond(QDateTime(), QDateTime()));
}

// The amplifier goes on `ampLeadSeconds` ahead of the row, the bell rings in
// its second, and the power goes off the sound's whole seconds plus one after
// it: at that second only.
TEST_F(BellClockTest, SingleBellLeadRingAndSwitchOff)
{
    writeBell(QStringLiteral("上课"), 2.5);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课"), QStringLiteral("默认"),
                   OnlyOn(kMondayNumber)}});
    appState().ampLeadSeconds = 3;
    appState().selectedRow = 1;

    tickAt(Monday(7, 59, 56));
    EXPECT_EQ(sent(), QByteArray());
    EXPECT_EQ(appState().effectiveWeekday, kMondayNumber);
    tickAt(Monday(7, 59, 57));
    EXPECT_EQ(sent(2), QByteArray("BC"));
    tickAt(Monday(7, 59, 58));
    EXPECT_EQ(sent(), QByteArray());

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(sent(), QByteArray()) << "ringing does not switch the amplifier on";
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("上课")));
    EXPECT_EQ(appState().playPath, bellPath(QStringLiteral("上课")));
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(appState().playMode, kBellMode);
    EXPECT_EQ(label(), QStringLiteral("上课"));
    EXPECT_EQ(m_pause.taken, QList<int>{300});
    EXPECT_EQ(m_window->SeekBar->maximum(), 2);
    EXPECT_EQ(m_window->ProgressTimer->period(), 100);
    EXPECT_EQ(appState().lastRungRow, 1);
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 3));

    tickAt(Monday(8, 0, 2));
    EXPECT_EQ(sent(), QByteArray());
    EXPECT_TRUE(playerPlaying());

    tickAt(Monday(8, 0, 3));
    EXPECT_EQ(sent(2), QByteArray("AC"));
    EXPECT_FALSE(playerPlaying());
    EXPECT_EQ(m_window->ProgressTimer->period(), 0);

    // A passed switch-off moment is not met again.
    tickAt(Monday(8, 0, 4));
    EXPECT_EQ(sent(), QByteArray());
}

TEST_F(BellClockTest, RowRingsOnlyOnItsWeekdayUnlessOverridden)
{
    writeBell(QStringLiteral("上课"), 1.0);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课"), QStringLiteral("默认"),
                   OnlyOn(kMondayNumber)}});
    appState().ampLeadSeconds = 3;

    tickAt(QDateTime(kTuesday, QTime(7, 59, 57)));
    tickAt(QDateTime(kTuesday, QTime(8, 0, 0)));
    EXPECT_EQ(appState().effectiveWeekday, kTuesdayNumber);
    EXPECT_EQ(sent(), QByteArray());
    EXPECT_EQ(playerUrl(), QString());
    EXPECT_TRUE(m_pause.taken.isEmpty());
    EXPECT_EQ(appState().lastRungRow, 0);

    // The weekday menu's override holds Monday's rows on a Tuesday.
    appState().weekdayOverride = 1;
    appState().effectiveWeekday = kMondayNumber;
    tickAt(QDateTime(kTuesday, QTime(7, 59, 57)));
    EXPECT_EQ(sent(2), QByteArray("BC"));
    tickAt(QDateTime(kTuesday, QTime(8, 0, 0)));
    EXPECT_EQ(appState().effectiveWeekday, kMondayNumber);
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("上课")));
}

TEST_F(BellClockTest, HeldAmplifierStaysOnAfterAPlainBell)
{
    writeBell(QStringLiteral("上课"), 2.5);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    appState().ampHeldOn = 1;

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(sent(2), QByteArray("BC"));
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 3));
    tickAt(Monday(8, 0, 3));
    EXPECT_EQ(sent(), QByteArray());
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(appState().ampHeldOn, 1);
}

// Two rows in the same second ring in row order: the later one's sound, red
// row, cursor and switch-off win; each sends its own lead (with no lead time
// the lead moment is the tick's own, so "B" follows the ringing).
TEST_F(BellClockTest, SameSecondRowsRingInOrderAndMarkTheGrid)
{
    writeBell(QStringLiteral("上课"), 3.5);
    writeBell(QStringLiteral("下课"), 1.5);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课")},
                  {QStringLiteral("8:00:00"), QStringLiteral("下课")},
                  {QStringLiteral("9:00:00"), QStringLiteral("上课")}});
    appState().selectedRow = 3;

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(sent(4), QByteArray("BCBC"));
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 300}));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
    EXPECT_EQ(label(), QStringLiteral("下课"));
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 2));

    platform::GridControl &grid = *m_window->TimetableListGrid;
    for (int column = 0; column <= 1; ++column) {
        EXPECT_EQ(grid.cellColour(1, column), kBlue);
        EXPECT_EQ(grid.cellColour(2, column), kRed);
        EXPECT_EQ(grid.cellColour(3, column), kBlue);
    }
    EXPECT_EQ(grid.cursorRow(), 2);
    EXPECT_EQ(grid.cursorColumn(), 0);
    EXPECT_EQ(appState().lastRungRow, 2);
    EXPECT_EQ(appState().selectedRow, 3) << "placing the cursor raises no cursor event";
}

namespace {

// One bell text rung at 08:00:00 with the amplifier held on beforehand.
struct KindCase {
    const char *name;
    const char *bell;
    QList<int> pauses;
    const char *url; // "铃声/x" for a bell sound, "track", "station", "speech"
    QString mode;
    const char *label;
    int heldAfter;
    QTime autoOff;
    bool speaksForecast = false;
};

class BellKindTest : public BellClockTest, public ::testing::WithParamInterface<KindCase>
{
};

} // namespace

// Every kind of bell and every kind of first part: what plays, the waits
// (first part, then 300 ms for each start), the hold, the switch-off moment,
// and the switch-off itself when it comes.
TEST_P(BellKindTest, RingsAndSwitchesOff)
{
    const KindCase &c = GetParam();
    writeBell(QStringLiteral("上课"), 3.0);
    writeBell(QStringLiteral("下课"), 1.5);
    writeBell(QStringLiteral("预备"), 2.0);
    writeBell(QStringLiteral("+上课"), 1.0);
    ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("铃声/语音.wav")), 2.0));
    ASSERT_TRUE(WriteToneWav(dataPath(QStringLiteral("电台.wav")), 5.0));
    appState().stationUrls = {dataPath(QStringLiteral("电台.wav"))};
    appState().stationIndex = 1;
    haveTodaysForecast(kMonday);
    setTimetable({{QStringLiteral("8:00:00"), QString::fromUtf8(c.bell)}});
    appState().ampHeldOn = 1;

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(sent(2), QByteArray("BC"));
    EXPECT_EQ(m_pause.taken, c.pauses);
    const QString url = QString::fromUtf8(c.url);
    if (url == QStringLiteral("track"))
        EXPECT_EQ(playerUrl(), trackPath());
    else if (url == QStringLiteral("station"))
        EXPECT_EQ(playerUrl(), appState().stationUrls[0]);
    else if (url == QStringLiteral("speech"))
        EXPECT_EQ(playerUrl(), dataPath(QStringLiteral("铃声/语音.wav")));
    else
        EXPECT_EQ(playerUrl(), bellPath(url));
    EXPECT_EQ(appState().playMode, c.mode);
    EXPECT_EQ(label(), QString::fromUtf8(c.label));
    EXPECT_EQ(appState().ampHeldOn, c.heldAfter);
    EXPECT_EQ(appState().autoOffTime, Monday(c.autoOff.hour(), c.autoOff.minute(), c.autoOff.second()));
    // The forecast is spoken in place of a sound; every other kind plays one
    // and speaks nothing.
    const QStringList spoken = c.speaksForecast ? QStringList{kForecastAnnouncement} : QStringList{};
    EXPECT_EQ(SpokenTexts(), spoken);
    if (!c.speaksForecast) {
        EXPECT_TRUE(playerPlaying());
    }

    tickAt(appState().autoOffTime);
    if (c.heldAfter == 0) {
        EXPECT_EQ(sent(2), QByteArray("AC"));
        EXPECT_FALSE(playerPlaying());
        EXPECT_EQ(SpokenTexts(), QStringList{});
    } else {
        EXPECT_EQ(sent(), QByteArray());
        EXPECT_EQ(SpokenTexts(), spoken);
        if (!c.speaksForecast) {
            EXPECT_TRUE(playerPlaying());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BellKindTest,
    ::testing::Values(
        // A text that begins with "+" is a single bell named by the whole text.
        KindCase{"PlusFirstIsSingle", "+上课", {300}, "+上课", QStringLiteral("铃声"), "+上课", 1, QTime(8, 0, 2)},
        KindCase{"Speech", "语音朗读", {300, 300}, "speech", QStringLiteral("铃声"), "语音朗读", 1, QTime(8, 0, 3)},
        KindCase{"Radio", "播电台", {300}, "station", QStringLiteral("铃声"), "播电台", 0, QTime(8, 1, 0)},
        KindCase{"Weather", "天气预报", {300}, "天气预报", QStringLiteral("铃声"), "天气预报", 1, QTime(8, 0, 30), true},
        KindCase{"Music", "放音乐", {300, 300}, "track", QStringLiteral("音乐"), "一.wav", 0, QTime(8, 1, 0)},
        // Combined: the first part's length + 1 s, then the second part.
        KindCase{"BellThenBell", "上课+下课", {300, 4000, 300}, "下课", QStringLiteral("铃声"), "下课", 1, QTime(8, 0, 6)},
        KindCase{"ThirdPartIgnored", "上课+下课+预备", {300, 4000, 300}, "下课", QStringLiteral("铃声"), "下课", 1, QTime(8, 0, 6)},
        KindCase{"BellThenMusic", "下课+放音乐", {300, 2000, 300, 300}, "track", QStringLiteral("音乐"), "一.wav", 0, QTime(8, 1, 2)},
        KindCase{"SpeechThenBell", "语音朗读+下课", {300, 3000, 300}, "下课", QStringLiteral("铃声"), "下课", 1, QTime(8, 0, 5)},
        KindCase{"RadioThenBell", "播电台+下课", {60000, 300}, "下课", QStringLiteral("铃声"), "下课", 0, QTime(8, 1, 2)},
        KindCase{"MusicThenBell", "放音乐+下课", {300, 60000, 300}, "下课", QStringLiteral("铃声"), "下课", 0, QTime(8, 1, 2)},
        KindCase{"WeatherThenBell", "天气预报+下课", {25000, 300}, "下课", QStringLiteral("铃声"), "下课", 1, QTime(8, 0, 27)}),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

// The weather bell's switch-off comes 30 s after the bell and silences a
// forecast that is still being read.
TEST_F(BellClockTest, WeatherBellIsCutOffThirtySecondsLater)
{
    haveTodaysForecast(kMonday);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("天气预报")}});

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 30));
    EXPECT_EQ(SpokenTexts(), QStringList{kForecastAnnouncement});
    tickAt(Monday(8, 0, 30));
    EXPECT_EQ(sent(4), QByteArray("BCAC"));
    EXPECT_EQ(SpokenTexts(), QStringList{});
}

// With no override the weekday turns at the first tick of the new day, and a
// row at midnight (an empty time text names midnight too) rings by the new
// day's flag.
TEST_F(BellClockTest, MidnightRowsRingByTheNewDaysFlag)
{
    writeBell(QStringLiteral("上课"), 1.0);
    writeBell(QStringLiteral("下课"), 1.0);
    setTimetable({{QStringLiteral("0:00:00"), QStringLiteral("上课"), QStringLiteral("默认"),
                   OnlyOn(kTuesdayNumber)},
                  {QString(), QStringLiteral("下课"), QStringLiteral("默认"), OnlyOn(kTuesdayNumber)}});

    tickAt(Monday(23, 59, 59));
    EXPECT_EQ(appState().effectiveWeekday, kMondayNumber);
    tickAt(QDateTime(kTuesday, QTime(0, 0, 0)));
    EXPECT_EQ(appState().effectiveWeekday, kTuesdayNumber);
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 300}));
    EXPECT_EQ(appState().lastRungRow, 2);
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));

    // Monday's flags say no: nothing at Monday's midnight.
    tickAt(QDateTime(kMonday, QTime(0, 0, 0)));
    EXPECT_TRUE(m_pause.taken.isEmpty());
}

// The lead moment is the tick's moment moved by the lead, on the tick's day:
// a lead that would reach past midnight meets no row of the next day (that
// row's own day sends none either), and a lead below zero comes after its row.
TEST_F(BellClockTest, LeadMomentStaysOnTheTicksDay)
{
    writeBell(QStringLiteral("上课"), 1.0);
    const struct {
        const char *name;
        int lead;
        QString rowTime;
        QDateTime tick;
        QByteArray sent;
    } cases[] = {
        {"a lead within the day", 5, QStringLiteral("23:59:59"), Monday(23, 59, 54), "BC"},
        {"past midnight, the row of the next day", 5, QStringLiteral("0:00:02"),
         Monday(23, 59, 57), ""},
        {"past midnight, the row of the same day", 5, QStringLiteral("0:00:02"),
         QDateTime(kMonday.addDays(-1), QTime(23, 59, 57)), ""},
        {"below zero, after the row", -2, QStringLiteral("8:00:00"), Monday(8, 0, 2), "BC"},
        {"below zero, before midnight", -2, QStringLiteral("23:59:59"),
         QDateTime(kTuesday, QTime(0, 0, 1)), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setTimetable({{c.rowTime, QStringLiteral("上课")}});
        appState().ampLeadSeconds = c.lead;
        tickAt(c.tick);
        EXPECT_EQ(sent(int(c.sent.size())), c.sent);
    }
}

TEST_F(BellClockTest, SwitchOffAfterMidnightIsMet)
{
    writeBell(QStringLiteral("预备"), 2.5);
    setTimetable({{QStringLiteral("23:59:59"), QStringLiteral("预备")}});

    tickAt(Monday(23, 59, 59));
    EXPECT_EQ(appState().autoOffTime, QDateTime(kTuesday, QTime(0, 0, 2)));
    EXPECT_EQ(sent(2), QByteArray("BC"));
    tickAt(QDateTime(kTuesday, QTime(0, 0, 2)));
    EXPECT_EQ(sent(2), QByteArray("AC"));
    EXPECT_FALSE(playerPlaying());
}

// Nothing rings without rows, but the switch-off (which the remote channel
// sets too) is still tested on every tick.
TEST_F(BellClockTest, EmptyTimetableStillSwitchesOff)
{
    setTimetable({});
    appState().autoOffTime = Monday(10, 0, 0);
    tickAt(Monday(10, 0, 0));
    EXPECT_EQ(sent(2), QByteArray("AC"));
    EXPECT_TRUE(m_pause.taken.isEmpty());
}

// A station number outside the list plays no station: the player is stopped
// and left without an address, the hold is cleared and the switch-off set as
// for a station; a first part waits its time all the same.
TEST_F(BellClockTest, StationOutsideTheListPlaysNothing)
{
    writeBell(QStringLiteral("下课"), 1.5);
    appState().stationUrls = {dataPath(QStringLiteral("电台.wav"))};
    for (int index : {0, 2, -1}) {
        SCOPED_TRACE(index);
        appState().stationIndex = index;

        setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("播电台")}});
        appState().ampHeldOn = 1;
        tickAt(Monday(8, 0, 0));
        EXPECT_EQ(playerUrl(), QString());
        EXPECT_FALSE(playerPlaying());
        EXPECT_EQ(appState().ampHeldOn, 0);
        EXPECT_EQ(label(), QStringLiteral("播电台"));
        EXPECT_EQ(appState().autoOffTime, Monday(8, 1, 0));

        setTimetable({{QStringLiteral("9:00:00"), QStringLiteral("播电台+下课")}});
        tickAt(Monday(9, 0, 0));
        EXPECT_EQ(m_pause.taken, (QList<int>{60000, 300}));
        EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
        EXPECT_EQ(sent(4), QByteArray("BCBC"));
    }
}

// A music position beyond the list (or none) starts no track: a music bell
// leaves what its common start played and keeps the hold; a music first part
// lets the second part follow at once.
TEST_F(BellClockTest, MusicPositionOutsideTheListStartsNoTrack)
{
    writeBell(QStringLiteral("下课"), 1.5);
    for (int index : {0, 2, 9}) {
        SCOPED_TRACE(index);
        appState().musicIndex = index;

        setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("放音乐")}});
        appState().ampHeldOn = 1;
        tickAt(Monday(8, 0, 0));
        EXPECT_EQ(m_pause.taken, QList<int>{300});
        EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("放音乐")));
        EXPECT_EQ(appState().playMode, kBellMode);
        EXPECT_EQ(label(), QStringLiteral("放音乐"));
        EXPECT_EQ(appState().ampHeldOn, 1);
        EXPECT_EQ(appState().autoOffTime, Monday(8, 1, 0));

        setTimetable({{QStringLiteral("9:00:00"), QStringLiteral("放音乐+下课")}});
        tickAt(Monday(9, 0, 0));
        EXPECT_EQ(m_pause.taken, QList<int>{300});
        EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
        EXPECT_EQ(sent(4), QByteArray("BCBC"));
    }
}

// A reload while a tick waits in a combined bell's first part leaves a
// shorter timetable behind: the second part still rings, and the rows the
// tick counted before the reload but which are gone neither ring nor switch
// the amplifier on.
TEST_F(BellClockTest, ReloadDuringACombinedBellsWait)
{
    writeBell(QStringLiteral("上课"), 3.0);
    writeBell(QStringLiteral("下课"), 1.5);
    writeBell(QStringLiteral("预备"), 1.0);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课+下课")},
                  {QStringLiteral("8:00:00"), QStringLiteral("预备")},
                  {QStringLiteral("8:00:05"), QStringLiteral("预备")}});
    appState().ampLeadSeconds = 5;
    m_pause.hook = [this](int milliseconds) {
        if (milliseconds >= 1000)
            setTimetable({{QStringLiteral("9:00:00"), QStringLiteral("预备")}});
    };

    tickAt(Monday(8, 0, 0));
    m_pause.hook = nullptr;
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 4000, 300}));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
    EXPECT_EQ(appState().lastRungRow, 1);
    EXPECT_EQ(sent(), QByteArray());

    // The clock goes on with the new timetable.
    tickAt(Monday(9, 0, 0));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("预备")));
}

// A reload during a ring's wait that moves a later row's time: the rows after
// the ringing one are compared with their new times.
TEST_F(BellClockTest, ReloadDuringAWaitMovesTheLaterRows)
{
    writeBell(QStringLiteral("上课"), 3.0);
    writeBell(QStringLiteral("下课"), 1.5);
    writeBell(QStringLiteral("预备"), 1.0);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课+下课")},
                  {QStringLiteral("8:00:00"), QStringLiteral("预备")}});
    m_pause.hook = [this](int milliseconds) {
        if (milliseconds >= 1000)
            setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课+下课")},
                          {QStringLiteral("9:00:00"), QStringLiteral("预备")}});
    };

    tickAt(Monday(8, 0, 0));
    m_pause.hook = nullptr;
    EXPECT_EQ(appState().lastRungRow, 1);
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));

    tickAt(Monday(9, 0, 0));
    EXPECT_EQ(appState().lastRungRow, 2);
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("预备")));
}

// A time text that is no time of day never rings (not even at midnight, as
// an empty text would); the rows around it ring as usual.
TEST_F(BellClockTest, TimeTextThatIsNoTimeNeverRings)
{
    writeBell(QStringLiteral("上课"), 1.0);
    setTimetable({{QStringLiteral("abc"), QStringLiteral("上课")},
                  {QStringLiteral("25:00:00"), QStringLiteral("上课")},
                  {QStringLiteral("8:00:00"), QStringLiteral("上课")}});
    appState().ampLeadSeconds = 1;

    tickAt(QDateTime(kMonday, QTime(23, 59, 59)));
    tickAt(QDateTime(kTuesday, QTime(0, 0, 0)));
    tickAt(QDateTime(kTuesday, QTime(1, 0, 0)));
    EXPECT_TRUE(m_pause.taken.isEmpty());
    EXPECT_EQ(sent(), QByteArray());
    tickAt(QDateTime(kTuesday, QTime(8, 0, 0)));
    EXPECT_EQ(appState().lastRungRow, 3);
}

// "下课+" has no second part: the first part rings alone, and the switch-off
// follows at the next second after its wait, so the amplifier (and music a
// first part started) does not stay on.
TEST_F(BellClockTest, CombinedBellWithNothingAfterThePlus)
{
    writeBell(QStringLiteral("下课"), 1.5);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("下课+")},
                  {QStringLiteral("9:00:00"), QStringLiteral("放音乐+")}});

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 2000}));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 3));
    EXPECT_EQ(sent(2), QByteArray("BC"));
    tickAt(Monday(8, 0, 3));
    EXPECT_EQ(sent(2), QByteArray("AC"));

    tickAt(Monday(9, 0, 0));
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 60000}));
    EXPECT_EQ(playerUrl(), trackPath());
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(appState().autoOffTime, Monday(9, 1, 1));
    tickAt(Monday(9, 1, 1));
    EXPECT_EQ(sent(4), QByteArray("BCAC"));
    EXPECT_FALSE(playerPlaying());
}

// A missing sound is given to the player all the same: nothing plays, its
// length reads 0, a first part waits one second and the switch-off comes one
// second after the start.
TEST_F(BellClockTest, MissingSoundFileRingsSilently)
{
    writeBell(QStringLiteral("下课"), 1.5);
    m_window->SeekBar->setMaximum(7);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("不存在")},
                  {QStringLiteral("9:00:00"), QStringLiteral("不存在+下课")}});

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("不存在")));
    EXPECT_EQ(m_window->SeekBar->maximum(), 0);
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 1));
    tickAt(Monday(8, 0, 1));
    EXPECT_EQ(sent(4), QByteArray("BCAC"));

    tickAt(Monday(9, 0, 0));
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 1000, 300}));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
}

// A music time too long for one pause waits as long as a pause can instead
// of overflowing into no wait at all.
TEST_F(BellClockTest, HugeMusicTimeDoesNotOverflowTheWait)
{
    writeBell(QStringLiteral("下课"), 1.5);
    appState().slotSeconds = std::numeric_limits<int>::max();
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("播电台+下课")}});

    tickAt(Monday(8, 0, 0));
    ASSERT_FALSE(m_pause.taken.isEmpty());
    EXPECT_EQ(m_pause.taken.first(), std::numeric_limits<int>::max());
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));
}

// Bell sounds copied from Windows keep names such as "上课.MP3": the bell
// rings that file, and its length, not 0, sets the switch-off and a first
// part's wait.
TEST_F(BellClockTest, BellFileNamedInAnotherCaseRings)
{
    const QString upper = dataPath(QStringLiteral("铃声/上课.MP3"));
    ASSERT_TRUE(WriteToneWav(upper, 2.5));
    writeBell(QStringLiteral("下课"), 1.5);
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课")},
                  {QStringLiteral("9:00:00"), QStringLiteral("上课+下课")}});

    tickAt(Monday(8, 0, 0));
    EXPECT_EQ(playerUrl(), upper);
    EXPECT_EQ(appState().playPath, upper);
    EXPECT_TRUE(playerPlaying());
    EXPECT_EQ(m_window->SeekBar->maximum(), 2);
    EXPECT_EQ(appState().autoOffTime, Monday(8, 0, 3));

    tickAt(Monday(9, 0, 0));
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 3000, 300}));
}

// The operator presses the key of "点歌" while a combined bell's first part
// waits: a real wait, short in real time, while the test clock moves on by
// its length. The key is kept until the tick is over, so the wait and the
// tick end on time; the file dialog opens afterwards, and the next row's
// lead and ring come on their seconds while the dialog is open.
TEST_F(BellClockTest, OperatorsKeyDuringAWaitActsAfterTheTick)
{
    writeBell(QStringLiteral("上课"), 1.0);
    writeBell(QStringLiteral("下课"), 1.0);
    writeBell(QStringLiteral("预备"), 1.0);
    const QString chosen = dataPath(QStringLiteral("点的歌.mp3"));
    ASSERT_TRUE(WriteToneWav(chosen, 5.0));
    setTimetable({{QStringLiteral("8:00:00"), QStringLiteral("上课+下课")},
                  {QStringLiteral("8:00:05"), QStringLiteral("预备")}});
    appState().ampLeadSeconds = 2;

    m_window->PlayChosenFileItem->setShortcut(QKeySequence(Qt::Key_F9));
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return QApplication::activeWindow() == m_window.get(); }));

    bool keyPressed = false;
    m_pause.hook = [&](int milliseconds) {
        if (milliseconds < 1000 || keyPressed)
            return;
        keyPressed = true;
        QueueOperatorKey(m_window.get(), Qt::Key_F9);
        platform::RunWaitLoop(50);
    };

    // The operator's hand on the dialog: while it is open the clock reaches
    // the next row's lead and ring; then a file is chosen.
    bool tickRunning = false;
    bool dialogOpenedInTick = false;
    bool dialogOpened = false;
    QByteArray leadWhileOpen;
    QString rungWhileOpen;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, &hand, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        hand.stop();
        dialogOpened = true;
        dialogOpenedInTick = tickRunning;
        tickThroughTimerAt(Monday(8, 0, 3));
        leadWhileOpen = sent(2);
        tickThroughTimerAt(Monday(8, 0, 5));
        rungWhileOpen = playerUrl();
        // The file name typed into the dialog's name box.
        QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog checks the file, then accepts
    });
    hand.start(10);

    tickRunning = true;
    tickThroughTimerAt(Monday(8, 0, 0));
    tickRunning = false;
    ASSERT_TRUE(keyPressed);
    EXPECT_FALSE(dialogOpened) << "the key acted inside the tick";
    EXPECT_EQ(m_pause.taken, (QList<int>{300, 2000, 300}));
    EXPECT_EQ(m_clock.current(), QDateTime(kMonday, QTime(8, 0, 2, 600)));
    EXPECT_EQ(playerUrl(), bellPath(QStringLiteral("下课")));

    EXPECT_TRUE(WaitUntil([&] { return dialogOpened && label() == QStringLiteral("点的歌.mp3"); }));
    EXPECT_FALSE(dialogOpenedInTick);
    EXPECT_EQ(leadWhileOpen, QByteArray("BC"));
    EXPECT_EQ(rungWhileOpen, bellPath(QStringLiteral("预备")));
    EXPECT_EQ(playerUrl(), chosen);
    hand.stop();
}
