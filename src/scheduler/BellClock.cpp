#include "scheduler/BellClock.h"

#include "platform/Clock.h"
#include "platform/Pause.h"
#include "platform/TimeOfDay.h"
#include "playback/MusicList.h"
#include "playback/PlayerControl.h"
#include "playback/WeatherForecast.h"
#include "scheduler/RelayBoard.h"
#include "scheduler/TimetableState.h"
#include "state/AppState.h"
#include "state/BellKinds.h"
#include "state/Colours.h"
#include "state/DataPaths.h"
#include "state/MainWindow.h"

#include <algorithm>
#include <limits>

namespace {

const QString kYes = QStringLiteral("是");
const QString kBellMode = QStringLiteral("铃声");
const QString kMusicMode = QStringLiteral("音乐");

AppState &S()
{
    return appState();
}

int SeekBarMaximum()
{
    return mainWindow().SeekBar->maximum();
}

// Row b's flag for the effective weekday; "" for a weekday or row the
// timetable does not have (a reload may have shrunk it while a tick waited).
QString WeekdayFlag(int row)
{
    const int weekday = S().effectiveWeekday;
    if (weekday < 1 || weekday > 7)
        return {};
    return S().timetableWeekdays[size_t(weekday)].value(row - 1);
}

std::optional<QDateTime> RowMomentOn(const QDate &date, int row)
{
    const std::optional<QTime> time = TimeOfDayFromText(S().timetableTimes.value(row - 1));
    if (!time)
        return std::nullopt;
    return QDateTime(date, *time);
}

int SecondOfDay(const QTime &time)
{
    return time.msecsSinceStartOfDay() / 1000;
}

// The timetable's times of day in seconds since midnight, -1 for a text that
// is no time of day. Every tick compares every row with two moments, so the
// texts are read only when they change (a load, an edit): the copy kept here
// shares the timetable's list until then, and comparing a list with itself
// costs nothing.
class RowSeconds
{
public:
    void follow(const QStringList &texts)
    {
        if (texts != m_texts) {
            m_seconds.clear();
            m_seconds.reserve(texts.size());
            for (const QString &text : texts) {
                const std::optional<QTime> time = TimeOfDayFromText(text);
                m_seconds.append(time ? SecondOfDay(*time) : -1);
            }
        }
        m_texts = texts;
    }

    // A row past the end of the times has the empty text: midnight.
    int of(int row) const { return row >= 1 && row <= m_seconds.size() ? m_seconds[row - 1] : 0; }

private:
    QStringList m_texts;
    QList<int> m_seconds;
};

RowSeconds &TimetableRowSeconds()
{
    static RowSeconds seconds;
    return seconds;
}

// A moment of the tick (its own or its lead's) as the rows are compared with
// it: its second of the tick's day, or -1 when it falls on another day.
struct TickMoment {
    QDateTime at;
    int second = -1;
};

// Whether the offset from UTC holds from the first second of `day` to its
// last. Building a local date-time asks the system for its time zone each
// time, and the clocks compare hundreds of moments every second: on such a
// day a time of day on it is a moment unchanged by that conversion, so the
// time of day alone is compared. On a day on which the clocks go forward or
// back, a time in the skipped hour is moved by the conversion, so each moment
// is built in full there. It is settled once a day (a new time zone counts
// from the next day on).
bool OffsetHoldsThrough(const QDate &day)
{
    static QDate settledDay;
    static bool holds = false;
    if (day != settledDay) {
        const QTime first(0, 0, 0), last(23, 59, 59);
        const QDateTime start(day, first), end(day, last);
        holds = start.isValid() && end.isValid() && start.time() == first
            && end.time() == last && start.offsetFromUtc() == end.offsetFromUtc();
        settledDay = day;
    }
    return holds;
}

// The day of a tick, settled once for all its rows.
struct TickDay {
    QDate date;
    bool offsetHolds = false;
    const RowSeconds &rows;

    TickDay(const QDate &day, const RowSeconds &rowSeconds)
        : date(day)
        , offsetHolds(OffsetHoldsThrough(day))
        , rows(rowSeconds)
    {
    }

    TickMoment moment(const QDateTime &at) const
    {
        const bool today = at.isValid() && at.date() == date;
        return {at, today ? SecondOfDay(at.time()) : -1};
    }

    // The moment `seconds` after `tick` (a moment of this day). Where the
    // offset holds all day the time of day alone moves, and a moment past
    // midnight is on another day: no local moment is built, which asks the
    // system for its time zone twice.
    TickMoment after(const TickMoment &tick, qint64 seconds) const
    {
        if (!offsetHolds)
            return moment(tick.at.addSecs(seconds));
        const qint64 second = tick.second + seconds;
        return {QDateTime(), tick.second >= 0 && second >= 0 && second < 24 * 3600 ? int(second) : -1};
    }

    // Row b's moment on this day and `moment` are the same second.
    bool rowMeets(int row, const TickMoment &moment) const
    {
        if (!offsetHolds) {
            const std::optional<QDateTime> full = RowMomentOn(date, row);
            return full && SameSecond(*full, moment.at);
        }
        return moment.second >= 0 && rows.of(row) == moment.second;
    }
};

// The station that radio bells play, or "" when the station number lies
// outside the list.
QString CurrentStationUrl()
{
    return S().stationUrls.value(S().stationIndex - 1);
}

bool HasCurrentTrack()
{
    return S().musicIndex > 0 && S().musicIndex <= S().musicFiles.size();
}

// Player address, play mode, progress timer, preset, play, wait and the
// item's length: the StartPlayback steps with the mode and preset set
// between the address and the play.
void StartBellSound(const QString &path)
{
    SetPlayerAddress(path);
    S().playMode = kBellMode;
    StartProgressTimer();
    SetButtonsForSingleItem();
    PlayThroughControls();
    platform::Pause(300);
    TakeCurrentMediaAndLength();
}

void SetAutoOffAfter(qint64 seconds)
{
    S().autoOffTime = platform::Clock::now().addSecs(seconds);
}

// The waits come from the settings ("gua") and from a sound's length, either
// of which may be any number: one too long for a pause waits as long as a
// pause can rather than wrapping round to no wait at all.
void PauseMilliseconds(qint64 milliseconds)
{
    platform::Pause(int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max())));
}

// The wait after a first part that is a sound file: its length and a second.
void PauseForSoundAndASecond()
{
    PauseMilliseconds(qint64(SeekBarMaximum()) * 1000 + 1000);
}

void PauseForSlot()
{
    PauseMilliseconds(qint64(S().slotSeconds) * 1000);
}

void StartRadioBell()
{
    const QString url = CurrentStationUrl();
    SetPlayerAddress(url);
    StopAllPlayback();
    if (url.isEmpty())
        return; // no such station: the player stays as the stop left it
    SetButtonsForRadio();
    PlayThroughControls();
}

void StartMusicBell()
{
    StopAllPlayback();
    S().playMode = kMusicMode;
    S().ampHeldOn = 0;
    S().playPath = CurrentMusicTrackPath();
    SetButtonsForMusic();
    StartMusicPlayback();
}

void PlayFirstPart(const QString &first)
{
    MainWindow &w = mainWindow();
    if (first == kSpeech) {
        StopAllPlayback();
        SetPlayerAddress(SpeechRecordingPath());
        S().playPath = SpeechRecordingPath();
        StartProgressTimer();
        SetButtonsForSingleItem();
        PlayThroughControls();
        platform::Pause(300);
        TakeCurrentMediaAndLength();
        w.NowPlayingLabel->setText(kSpeech);
        PauseForSoundAndASecond();
    } else if (first == kRadio) {
        w.NowPlayingLabel->setText(kRadio);
        StopAllPlayback();
        S().ampHeldOn = 0;
        const QString url = CurrentStationUrl();
        SetPlayerAddress(url);
        if (!url.isEmpty()) {
            SetButtonsForRadio();
            PlayThroughControls();
        }
        PauseForSlot();
        StopAndClosePlayer();
    } else if (first == kMusic) {
        if (!HasCurrentTrack())
            return;
        S().playMode = kMusicMode;
        S().ampHeldOn = 0;
        S().playPath = CurrentMusicTrackPath();
        StopAllPlayback();
        SetButtonsForMusic();
        StartMusicPlayback();
        PauseForSlot();
    } else if (first == kWeather) {
        w.NowPlayingLabel->setText(kWeather);
        StopAllPlayback();
        SpeakWeatherForecast();
        platform::Pause(25000);
    } else {
        SetPlayerAddress(BellSoundPath(first));
        PlayThroughControls();
        platform::Pause(300);
        TakeCurrentMediaAndLength();
        StartProgressTimer();
        w.NowPlayingLabel->setText(first);
        PauseForSoundAndASecond();
    }
}

// The common start of a bell, then the steps of its special kind.
void RingBell(const QString &bell, int row)
{
    MainWindow &w = mainWindow();
    w.NowPlayingLabel->setText(bell);
    const QString track = S().timetableTracks.value(row - 1);
    S().playPath = (track == kDefaultTrack || track.isEmpty()) ? BellSoundPath(bell) : track;
    StopAllPlayback();
    StartBellSound(S().playPath);
    SetAutoOffAfter(qint64(SeekBarMaximum()) + 1);

    if (bell == kSpeech) {
        StopAllPlayback();
        S().playPath = SpeechRecordingPath();
        StartBellSound(S().playPath);
        SetAutoOffAfter(qint64(SeekBarMaximum()) + 1);
        w.NowPlayingLabel->setText(kSpeech);
    } else if (bell == kRadio) {
        S().ampHeldOn = 0;
        SetAutoOffAfter(S().slotSeconds);
        StartRadioBell();
        w.NowPlayingLabel->setText(kRadio);
    } else if (bell == kWeather) {
        SetAutoOffAfter(30);
        StopAllPlayback();
        w.NowPlayingLabel->setText(kWeather);
        SpeakWeatherForecast();
    } else if (bell == kMusic) {
        SetAutoOffAfter(S().slotSeconds);
        w.NowPlayingLabel->setText(kMusic);
        if (HasCurrentTrack())
            StartMusicBell();
    }
}

} // namespace

std::optional<QTime> TimeOfDayFromText(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return QTime(0, 0, 0);
    return platform::ParseTimeOfDay(t);
}

bool SameSecond(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return false;
    const QTime ta = a.time(), tb = b.time();
    return a.date() == b.date() && ta.hour() == tb.hour() && ta.minute() == tb.minute()
        && ta.second() == tb.second();
}

bool IsMomentOfTheDay(const QDateTime &now, const QTime &time, qint64 delaySeconds)
{
    if (!now.isValid() || !time.isValid())
        return false;
    const QDate day = now.date();
    if (!OffsetHoldsThrough(day))
        return SameSecond(QDateTime(day, time).addSecs(delaySeconds), now);
    // A moment that the delay takes into the next day is never met today.
    return SecondOfDay(time) + delaySeconds == SecondOfDay(now.time());
}

void RingTimetableRow(int row)
{
    MainWindow &w = mainWindow();
    w.TimetableListGrid->setRangeColour(1, 0, S().timetableRowCount, 1, kTimetableRowsColour);
    w.TimetableListGrid->setRangeColour(row, 0, row, 1, kRungRowColour);
    w.TimetableListGrid->placeCursor(row, 0);
    S().lastRungRow = row;

    QString bell = S().timetableBells.value(row - 1);
    const qsizetype plus = bell.indexOf(u'+');
    if (plus > 0) {
        StopAllPlayback();
        SetButtonsForSingleItem();
        const QStringList parts = bell.split(u'+');
        S().playMode = kBellMode;
        PlayFirstPart(parts.at(0));
        bell = parts.at(1);
        // "下课+" names no second part: the first part was the whole bell.
        // Only a bell's start sets the switch-off, so it is set here, for the
        // next tick, or the amplifier that the lead switched on (and music
        // that a first part started) would stay on until some later bell.
        if (bell.isEmpty()) {
            SetAutoOffAfter(1);
            return;
        }
    }
    RingBell(bell, row);
}

void OnBellClockTick()
{
    if (S().weekdayOverride == 0)
        S().effectiveWeekday = WeekdayNumber(platform::Clock::now().date());
    DrawWeekdayStatus();

    const QDateTime tickAt = platform::Clock::now();
    RowSeconds &rowSeconds = TimetableRowSeconds();
    rowSeconds.follow(S().timetableTimes);
    const TickDay today(tickAt.date(), rowSeconds);
    const TickMoment tickMoment = today.moment(tickAt);
    const TickMoment leadMoment = today.after(tickMoment, S().ampLeadSeconds);

    const int rows = S().timetableRowCount;
    for (int b = 1; b <= rows; ++b) {
        if (today.rowMeets(b, tickMoment) && WeekdayFlag(b) == kYes) {
            RingTimetableRow(b);
            // A load during the ring's waits may have changed the times.
            rowSeconds.follow(S().timetableTimes);
        }
        if (today.rowMeets(b, leadMoment) && WeekdayFlag(b) == kYes) {
            SendRelayOn();
            QueryRelayState();
        }
    }

    if (SameSecond(S().autoOffTime, tickAt) && S().ampHeldOn == 0) {
        SendRelayOff();
        QueryRelayState();
        StopAllPlayback();
    }
}
