#pragma once

#include "platform/Clock.h"
#include "platform/Pause.h"

#include <functional>

// A clock that stands still until a test moves it, installed for its lifetime.
class TestClock : public platform::Clock
{
public:
    explicit TestClock(const QDateTime &start);
    ~TestClock() override;

    void set(const QDateTime &moment) { m_now = moment; }
    void advanceMilliseconds(qint64 ms) { m_now = m_now.addMSecs(ms); }
    QDateTime current() const { return m_now; }

protected:
    QDateTime currentDateTimeImpl() const override { return m_now; }

private:
    QDateTime m_now;
};

// A pause that takes no real time: it moves the test clock on by the pause's
// length, lets pending events run as the real pause does (the operator's
// input held back), and records what was asked for.
class InstantPause : public platform::Pauser
{
public:
    explicit InstantPause(TestClock *clock = nullptr);
    ~InstantPause() override;

    void pause(int milliseconds) override;
    QList<int> taken;
    // Runs inside each wait, before the clock moves on: the place where other
    // handlers (a listener's message, a reload asked for) get their turn.
    std::function<void(int milliseconds)> hook;

private:
    TestClock *m_clock;
};
