#include "scheduler/DailyJobs.h"

#include "platform/InstallSettings.h"
#include "platform/SystemPower.h"
#include "playback/WeatherForecast.h"
#include "scheduler/TimetableState.h"

#include "support/Recorders.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/WebTimeServer.h"

#include <QAction>

namespace {

// 2024-03-06 is a Wednesday.
const QDate kToday(2024, 3, 6);

QDateTime Today(int h, int m, int s)
{
    return QDateTime(kToday, QTime(h, m, s));
}

// The main window with a test clock, the shutdown request and the PC's clock
// replaced, and a loopback time server as the installation's time server.
class DailyJobsTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        platform::WriteInstallSetting(QStringLiteral("time_server"), m_server.address());
        m_server.date = "Wed, 06 Mar 2024 09:00:00 GMT";
    }

    void setLastRowTime(const QString &time)
    {
        appState().timetableTimes = {QStringLiteral("8:00:00"), time};
        appState().timetableRowCount = 2;
    }

    // Ticks as the timer does, twice in each second.
    void ticksIn(const QDateTime &second)
    {
        m_clock.set(second);
        m_window->DailyJobsTimer->tick();
        m_clock.set(second.addMSecs(500));
        m_window->DailyJobsTimer->tick();
    }

    QList<QAction *> checkedWeekdayItems() const
    {
        QList<QAction *> checked;
        for (const WeekdayOverrideItem &entry : WeekdayOverrideItems())
            if (entry.item->isChecked())
                checked.append(entry.item);
        return checked;
    }

    TestClock m_clock{Today(7, 5, 9)};
    RecordingPower m_power;
    RecordingSystemClock m_systemClock;
    WebTimeServer m_server;
};

} // namespace

TEST_F(DailyJobsTest, ClockShowsTheTimeOfDay)
{
    m_window->DailyJobsTimer->tick();
    EXPECT_EQ(m_window->ClockCanvas->text(), QStringLiteral("07:05:09"));
    m_clock.set(Today(23, 59, 59).addMSecs(700));
    m_window->DailyJobsTimer->tick();
    EXPECT_EQ(m_window->ClockCanvas->text(), QStringLiteral("23:59:59"));
}

namespace {

struct ShutdownCase {
    const char *enabled;
    const char *time;
    QTime at; // the second of the requests; invalid: never
};

} // namespace

// The shutdown comes in its second, once for each tick in it, and only when
// "关机状态" is exactly "1".
TEST_F(DailyJobsTest, ScheduledShutdown)
{
    const ShutdownCase cases[] = {
        {"1", "17:30", QTime(17, 30, 0)},  {"1", "17:30:20", QTime(17, 30, 20)},
        {"1", "", QTime(0, 0, 0)},         {"0", "17:30", QTime()},
        {"", "17:30", QTime()},            {"yes", "17:30", QTime()},
        {"1 ", "17:30", QTime()},          {"1", "half past five", QTime()},
        {"1", "25:00:00", QTime()},
    };
    const QTime probes[] = {QTime(0, 0, 0), QTime(17, 29, 59), QTime(17, 30, 0), QTime(17, 30, 1),
                            QTime(17, 30, 20)};
    for (const ShutdownCase &c : cases) {
        SCOPED_TRACE(std::string(c.enabled) + " / " + c.time);
        appState().shutdownEnabled = QString::fromUtf8(c.enabled);
        appState().shutdownTime = QString::fromUtf8(c.time);
        for (const QTime &probe : probes) {
            SCOPED_TRACE(probe.toString().toStdString());
            m_power.requests.clear();
            ticksIn(QDateTime(kToday, probe));
            if (probe == c.at) {
                const std::pair<platform::ShutdownKind, bool> powerOff{platform::ShutdownKind::PowerOff, true};
                EXPECT_EQ(m_power.requests, (QList<std::pair<platform::ShutdownKind, bool>>{powerOff, powerOff}));
            } else {
                EXPECT_TRUE(m_power.requests.isEmpty());
            }
        }
    }
}

// The override ends 60 s after the last row's time, whether one holds or not;
// a last row after 23:59:00 would end it on the next day, which never comes.
TEST_F(DailyJobsTest, WeekdayOverrideEndsAMinuteAfterTheLastRow)
{
    setLastRowTime(QStringLiteral("16:50:00"));
    ToggleWeekdayOverride(m_window->MondayItem, 2);
    ASSERT_EQ(appState().weekdayOverride, 1);

    ticksIn(Today(16, 50, 59));
    EXPECT_EQ(appState().weekdayOverride, 1);
    EXPECT_EQ(checkedWeekdayItems(), QList<QAction *>{m_window->MondayItem});

    ticksIn(Today(16, 51, 0));
    EXPECT_EQ(appState().weekdayOverride, 0);
    EXPECT_TRUE(checkedWeekdayItems().isEmpty());
    EXPECT_EQ(appState().effectiveWeekday, 2) << "the weekday is left to the bell clock's next tick";

    setLastRowTime(QStringLiteral("23:59:30"));
    ToggleWeekdayOverride(m_window->FridayItem, 6);
    ticksIn(Today(23, 59, 30));
    ticksIn(QDateTime(kToday.addDays(1), QTime(0, 0, 30)));
    EXPECT_EQ(appState().weekdayOverride, 1);
    EXPECT_EQ(checkedWeekdayItems(), QList<QAction *>{m_window->FridayItem});

    // No rows: nothing ends.
    appState().timetableRowCount = 0;
    appState().timetableTimes.clear();
    ticksIn(Today(0, 1, 0));
    EXPECT_EQ(appState().weekdayOverride, 1);
}

TEST_F(DailyJobsTest, ClockCorrectionAtItsTimeWhenSwitchedOn)
{
    appState().timeSyncTime = QStringLiteral("3:00:00");
    appState().timeSyncEnabled = QStringLiteral("0");
    ticksIn(Today(3, 0, 0));
    EXPECT_TRUE(m_server.requests.isEmpty());

    appState().timeSyncEnabled = QStringLiteral("1");
    ticksIn(Today(2, 59, 59));
    EXPECT_TRUE(m_server.requests.isEmpty());
    ticksIn(Today(3, 0, 0));
    EXPECT_EQ(m_server.requests.size(), 2);
    EXPECT_EQ(m_systemClock.set, QList<QDateTime>(2, Today(17, 0, 0)));
}

// The forecast is refreshed in the second 06:23:00 and in no other. The page
// holds no forecast, so the label stays empty and every refresh reads the
// page anew: the page requests count the refreshes, one tick as each second
// begins.
TEST_F(DailyJobsTest, MorningWeatherRefresh)
{
    WebTimeServer weather;
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), weather.address());
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"),
                                  QStringLiteral("127.0.0.1:%1").arg(weather.port()));
    appState().weatherUrl = WeatherPageAddress(QStringLiteral("南京"), QString());
    InstantPause pause(&m_clock);

    const struct {
        QTime at;
        int refreshes;
    } moments[] = {
        {QTime(6, 22, 59), 0}, {QTime(6, 23, 0), 1}, {QTime(6, 23, 1), 0}, {QTime(12, 0, 0), 0},
    };
    for (const auto &moment : moments) {
        SCOPED_TRACE(moment.at.toString().toStdString());
        weather.requests.clear();
        appState().weatherFetchDate.clear();
        m_clock.set(QDateTime(kToday, moment.at));
        m_window->DailyJobsTimer->tick();
        ASSERT_EQ(weather.requests.size(), moment.refreshes);
        if (moment.refreshes > 0) {
            EXPECT_TRUE(weather.requests[0].startsWith("GET /index.php?c=code&id=11&icon=2&py=nanjing "))
                << weather.requests[0].toStdString();
            EXPECT_EQ(appState().weatherFetchDate, QStringLiteral("24-03-06"));
        } else {
            EXPECT_EQ(appState().weatherFetchDate, QString());
        }
    }
}

// Each job reads the time anew: a slow clock correction carries the tick
// into the second in which the override ends.
TEST_F(DailyJobsTest, LaterJobsSeeTheTimeAfterEarlierOnes)
{
    appState().timeSyncEnabled = QStringLiteral("1");
    appState().timeSyncTime = QStringLiteral("16:50:59");
    setLastRowTime(QStringLiteral("16:50:00"));
    appState().weekdayOverride = 1;
    m_server.onRequest = [this] { m_clock.advanceMilliseconds(1000); };

    m_clock.set(Today(16, 50, 59));
    m_window->DailyJobsTimer->tick();
    EXPECT_EQ(m_server.requests.size(), 1);
    EXPECT_EQ(appState().weekdayOverride, 0);
    EXPECT_EQ(m_window->ClockCanvas->text(), QStringLiteral("16:50:59"));
}
