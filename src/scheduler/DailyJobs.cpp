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

void DrawClock()
{
    const QTime now = platform::Clock::now().time();
    platform::TextCanvas &canvas = *mainWindow().ClockCanvas;
    canvas.clear();
    canvas.drawText(0, 0, QString::asprintf("%02d:%02d:%02d", now.hour(), now.minute(), now.second()));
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
