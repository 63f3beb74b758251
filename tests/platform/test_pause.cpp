#include "platform/Pause.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

// The real pause: the caller is held while other handlers run, and a tick of
// the waiting handler's own timer is dropped.
TEST(PauseTest, TickOfWaitingHandlerIsDroppedWhileOthersRun)
{
    QObject context;
    platform::Timer ownTimer;
    platform::Timer otherTimer;
    int ownEntries = 0;
    int otherTicks = 0;
    bool ownRunning = false;
    bool reentered = false;

    platform::ConnectHandler(&ownTimer, &platform::Timer::tick, &context, [&] {
        if (ownRunning)
            reentered = true;
        ownRunning = true;
        ++ownEntries;
        if (ownEntries == 1)
            platform::Pause(120); // six ticks of its own timer fall due meanwhile
        ownRunning = false;
    });
    platform::ConnectHandler(&otherTimer, &platform::Timer::tick, &context, [&] { ++otherTicks; });

    ownTimer.setPeriod(20);
    otherTimer.setPeriod(10);
    QElapsedTimer clock;
    clock.start();
    while (ownEntries < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int othersBefore = otherTicks;
    // The first entry has returned once its own handler runs a second time.
    while (ownEntries < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ownTimer.setPeriod(0);

    EXPECT_FALSE(reentered);
    EXPECT_GE(clock.elapsed(), 120);
    // Ticks of the other timer kept being handled while the first handler waited.
    EXPECT_GT(otherTicks, othersBefore);
}

TEST(PauseTest, GuardLetsTheHandlerRunAgainAfterItReturns)
{
    int calls = 0;
    platform::GuardedHandler handler([&] { ++calls; });
    handler();
    handler();
    EXPECT_EQ(calls, 2);
}

TEST(PauseTest, NestedCallOfTheSameHandlerIsDropped)
{
    int calls = 0;
    std::function<void()> self;
    platform::GuardedHandler handler([&] {
        ++calls;
        self();
    });
    self = [&] { handler(); };
    handler();
    EXPECT_EQ(calls, 1);
}
