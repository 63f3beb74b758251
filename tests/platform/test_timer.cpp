#include "platform/Pause.h"
#include "platform/Timer.h"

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

// Runs the event loop until `condition` holds or `limitMs` pass.
template <typename Condition>
bool RunUntil(Condition condition, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

} // namespace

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
    ASSERT_TRUE(RunUntil([&] { return seconds.size() >= 2; }, 4000));
    EXPECT_LT(seconds[0], seconds[1]);

    timer.setPeriod(0);
    const qsizetype ticks = seconds.size();
    RunUntil([] { return false; }, 1100);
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
    ASSERT_TRUE(RunUntil([&] { return entries >= 2; }, 5000));
    timer.setPeriod(0);
    EXPECT_FALSE(reentered);
    EXPECT_GT(nextTickIn, waitEndedIn);
}
