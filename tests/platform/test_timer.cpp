#include "platform/Pause.h"
#include "platform/Timer.h"
#include "support/HandAlarm.h"
#include "support/TestClock.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>


namespace {

qint64 CurrentSecond()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

const QDate kDay(2024, 3, 4);

QDateTime At(int second, int ms = 0)
{
    return QDateTime(kDay, QTime(8, 0, 0)).addMSecs(qint64(second) * 1000 + ms);
}

// An aligned timer on the test clock, which starts at 08:00:00.400; the
// seconds of its ticks are counted from 08:00:00.
class AlignedTimerOnTestClock : public ::testing::Test
{
protected:
    AlignedTimerOnTestClock()
    {
        auto alarm = std::make_unique<HandAlarm>(m_clock);
        m_alarm = alarm.get();
        m_timer.setAlarm(std::move(alarm));
        m_timer.setAlignedToSeconds(true);
        QObject::connect(&m_timer, &platform::Timer::tick, &m_timer, [this] {
            ticks.append(int(At(0).secsTo(m_clock.current())));
        });
        m_timer.setPeriod(1000);
    }

    HandAlarm &alarm() { return *m_alarm; }

    TestClock m_clock{At(0, 400)};
    platform::Timer m_timer;
    HandAlarm *m_alarm = nullptr;
    QList<int> ticks;
};

} // namespace

// The alarm is set for the start of each next second: the tick comes as the
// second begins, once, also when the alarm rings early or late.
TEST_F(AlignedTimerOnTestClock, TicksAsEachSecondBeginsOnceInEach)
{
    // The second it is started in is not ticked.
    EXPECT_TRUE(ticks.isEmpty());
    EXPECT_EQ(alarm().setMoment(), At(1));

    alarm().ringAt(At(1));
    EXPECT_EQ(ticks, QList<int>({1}));
    EXPECT_EQ(alarm().setMoment(), At(2));

    // Rung a moment too early: still the second already ticked.
    alarm().ringAt(At(1, 999));
    EXPECT_EQ(ticks, QList<int>({1}));
    EXPECT_EQ(alarm().setMoment(), At(2));
    alarm().ringAt(At(2));
    EXPECT_EQ(ticks, QList<int>({1, 2}));

    // Starting it again while it runs changes nothing.
    m_timer.setPeriod(1000);
    EXPECT_EQ(alarm().setMoment(), At(3));

    // Rung late (the program was held past a whole second): the second it
    // rings in is ticked, the one passed meanwhile is not made up.
    alarm().ringAt(At(4, 500));
    EXPECT_EQ(ticks, QList<int>({1, 2, 4}));
    EXPECT_EQ(alarm().setMoment(), At(5));

    // Stopped and started again within a ticked second: that second is not
    // ticked again.
    m_timer.setPeriod(0);
    EXPECT_FALSE(alarm().setFor);
    m_timer.setPeriod(1000);
    EXPECT_EQ(alarm().setMoment(), At(5));
    alarm().ringAt(At(5));
    EXPECT_EQ(ticks, QList<int>({1, 2, 4, 5}));
}

TEST_F(AlignedTimerOnTestClock, ClockSetForwardTicksTheSecondItLandsInOnce)
{
    alarm().ringAt(At(1));

    // Forward within the second already ticked: nothing, same alarm.
    alarm().clockSetTo(At(1, 700));
    EXPECT_EQ(ticks, QList<int>({1}));
    EXPECT_EQ(alarm().setMoment(), At(2));

    // Forward across seconds: the second it lands in is ticked at once; the
    // seconds jumped over never came.
    alarm().clockSetTo(At(5, 300));
    EXPECT_EQ(ticks, QList<int>({1, 5}));
    EXPECT_EQ(alarm().setMoment(), At(6));
    // The alarm, had it rung meanwhile, finds that second ticked.
    alarm().ringAt(At(5, 301));
    alarm().ringAt(At(6));
    EXPECT_EQ(ticks, QList<int>({1, 5, 6}));
}

TEST_F(AlignedTimerOnTestClock, ClockSetBackGoesOnWithTheNewClocksNextSecond)
{
    alarm().ringAt(At(10));

    // Back across seconds: the second it lands in is not ticked at once; the
    // alarm is set for the new clock's next second, and the seconds that the
    // setting brings again are ticked again as they begin.
    alarm().clockSetTo(At(8, 700));
    EXPECT_EQ(ticks, QList<int>({10}));
    EXPECT_EQ(alarm().setMoment(), At(9));
    alarm().ringAt(At(9));
    alarm().ringAt(At(10));
    alarm().ringAt(At(11));
    EXPECT_EQ(ticks, QList<int>({10, 9, 10, 11}));

    // Back within the second: nothing, and the next second comes as set.
    alarm().clockSetTo(At(11, 100));
    EXPECT_EQ(ticks, QList<int>({10, 9, 10, 11}));
    EXPECT_EQ(alarm().setMoment(), At(12));
}

// A period that divides a second (the daily jobs' 500 ms) ticks as each such
// period of the wall clock begins, once in each.
TEST_F(AlignedTimerOnTestClock, HalfSecondPeriodTicksAtEachHalfSecond)
{
    QList<int> tickMs;
    QObject::connect(&m_timer, &platform::Timer::tick, &m_timer, [&] {
        tickMs.append(int(At(0).msecsTo(m_clock.current())));
    });
    m_timer.setPeriod(500);
    EXPECT_EQ(alarm().setMoment(), At(0, 500));

    alarm().ringAt(At(0, 500));
    alarm().ringAt(At(0, 999)); // early: the half second already ticked
    alarm().ringAt(At(1));
    alarm().ringAt(At(2, 700)); // late: the half seconds passed are not made up
    EXPECT_EQ(tickMs, QList<int>({500, 1000, 2700}));
    EXPECT_EQ(alarm().setMoment(), At(3));

    alarm().clockSetTo(At(5, 100));
    EXPECT_EQ(tickMs, QList<int>({500, 1000, 2700, 5100}));
    EXPECT_EQ(alarm().setMoment(), At(5, 500));
}

TEST_F(AlignedTimerOnTestClock, StoppedTimerIgnoresItsAlarmAndClockSettings)
{
    m_timer.setPeriod(0);
    alarm().ringAt(At(1));
    alarm().clockSetTo(At(30));
    EXPECT_TRUE(ticks.isEmpty());
    EXPECT_FALSE(alarm().setFor);
}

// The bell clock's timer ticks in wall-clock seconds, never twice in one, and
// is silent once switched off.
TEST(AlignedTimer, TicksOncePerSecondUntilSwitchedOff)
{
    platform::Timer timer;
    timer.setAlignedToSeconds(true);
    QList<qint64> seconds;
    QObject::connect(&timer, &platform::Timer::tick, &timer,
                     [&] { seconds.append(CurrentSecond()); });

    timer.setPeriod(1000);
    // Starting it again while it runs changes nothing.
    timer.setPeriod(1000);
    ASSERT_TRUE(WaitUntil([&] { return seconds.size() >= 2; }, 4000));
    EXPECT_LT(seconds[0], seconds[1]);

    timer.setPeriod(0);
    const qsizetype ticks = seconds.size();
    WaitUntil([] { return false; }, 1100);
    EXPECT_EQ(seconds.size(), ticks);
}

// A tick that falls due while the handler waits in a pause is dropped, not
// delivered the moment the wait ends.
TEST(AlignedTimer, TickDueDuringAWaitIsNotMadeUp)
{
    platform::Timer timer;
    timer.setAlignedToSeconds(true);
    QObject context;
    int entries = 0;
    bool reentered = false;
    bool running = false;
    qint64 waitEndedIn = -1;
    qint64 nextTickIn = -1;
    platform::ConnectHandler(&timer, &platform::Timer::tick, &context, [&] {
        reentered = reentered || running;
        running = true;
        if (++entries == 1) {
            platform::Pause(1500); // the next second's tick falls due meanwhile
            waitEndedIn = CurrentSecond();
        } else if (entries == 2) {
            nextTickIn = CurrentSecond();
        }
        running = false;
    });

    timer.setPeriod(1000);
    ASSERT_TRUE(WaitUntil([&] { return entries >= 2; }, 5000));
    timer.setPeriod(0);
    EXPECT_FALSE(reentered);
    EXPECT_GT(nextTickIn, waitEndedIn);
}
