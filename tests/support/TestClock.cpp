/*
 * Each object installs itself as the platform's Clock or Pauser when made and clears that instance
 * when destroyed; an instant pause records its length, runs the hook, advances the optional clock,
 * then processes events.
 */
#include "support/TestClock.h"

#include <QCoreApplication>

TestClock::TestClock(const QDateTime &start)
    : m_now(start)
{
    platform::Clock::setInstance(this);
}

TestClock::~TestClock()
{
    platform::Clock::setInstance(nullptr);
}

InstantPause::InstantPause(TestClock *clock)
    : m_clock(clock)
{
    platform::Pauser::setInstance(this);
}

InstantPause::~InstantPause()
{
    platform::Pauser::setInstance(nullptr);
}

void InstantPause::pause(int milliseconds)
{
    taken.append(milliseconds);
    if (hook)
        hook(milliseconds);
    if (m_clock)
        m_clock->advanceMilliseconds(milliseconds);
    QCoreApplication::processEvents(platform::kWaitEvents);
}
