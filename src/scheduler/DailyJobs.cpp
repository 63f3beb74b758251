#include "scheduler/DailyJobs.h"

#include "platform/Clock.h"
#include "platform/SystemPower.h"
#include "playback/WeatherForecast.h"
#include "scheduler/BellClock.h"
#include "scheduler/NetworkTime.h"
#include "scheduler/TimetableState.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QAction>

#include <optional>

namespace {

const QString kOn = QStringLiteral("1");
const QString kWeatherRefreshTime = QStringLiteral("6:23");

// The weekday override ends this long after the day's last bell time.
constexpr qint64 kOverrideEndDelaySeconds = 60;

// Whether now, read anew, is the second of timeOfDay today (plus delay).
bool NowIsMomentOf(const QString &timeOfDay, qint64 delaySeconds = 0)
{
    const std::optional<QTime> time = TimeOfDayFromText(timeOfDay);
    return time && IsMomentOfTheDay(platform::Clock::now(), *time, delaySeconds);
}

// "HH:mm:ss", written twice a second: put together digit by digit, which
// costs far less than a format string.
QString ClockText(const QTime &time)
{
    const int parts[] = {time.hour(), time.minute(), time.second()};
    QString text(8, u':');
    QChar *out = text.data();
    for (int part : parts) {
        *out++ = QChar(u'0' + part / 10);
        *out++ = QChar(u'0' + part % 10);
        ++out;
    }
    return text;
}

void DrawClock()
{
    mainWindow().ClockCanvas->showText(0, 0, ClockText(platform::Clock::now().time()));
}

void EndWeekdayOverride()
{
    appState().weekdayOverride = 0;
    for (const WeekdayOverrideItem &entry : WeekdayOverrideItems())
        entry.item->setChecked(false);
}

} // namespace

void OnDailyJobsTick()
{
    AppState &s = appState();

    DrawClock();

    if (NowIsMomentOf(kWeatherRefreshTime))
        RefreshWeatherForecast();

    if (s.shutdownEnabled == kOn && NowIsMomentOf(s.shutdownTime))
        platform::SystemShutdownRequest(platform::ShutdownKind::PowerOff, true);

    if (s.timeSyncEnabled == kOn && NowIsMomentOf(s.timeSyncTime))
        SynchronizeClock();

    // The timetable is loaded in order of its times, so its last row holds
    // the day's last bell time.
    if (s.timetableRowCount > 0
        && NowIsMomentOf(s.timetableTimes.value(s.timetableRowCount - 1), kOverrideEndDelaySeconds))
        EndWeekdayOverride();
}
