#include "platform/SystemClock.h"

#include "support/PrivateSystemBus.h"
#include "support/StandardError.h"
#include "support/TestEnvironment.h"
#include "support/TimedatedStandIn.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QDate kDate(2025, 12, 14);
const QTime kTime(11, 21, 1);
// That moment in the zone "CST-8" (Beijing's, eight hours ahead of
// Greenwich, no summer time): 03:21:01 UTC, in microseconds since the epoch.
constexpr qlonglong kTargetUsec = 1765682461LL * 1000000;
const QByteArray kRefusedLine = "vemra: the clock was not set to 2025-12-14T11:21:01: ";

const QString kAutomaticSync = QStringLiteral("org.freedesktop.timedate1.AutomaticTimeSyncEnabled");
const QString kAutomaticSyncText = QStringLiteral("Automatic time synchronization is enabled");

// The program's system bus is a bus of the test's own, started once for the
// whole test program (the program keeps its first connection to it); the
// local time zone is Beijing's, given as a rule that needs no zone files.
const StartVariable kZone("TZ", [] { return QByteArray("CST-8"); });
const StartVariable kBus("DBUS_SYSTEM_BUS_ADDRESS", PrivateSystemBus::startAddress);

class TimedatedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_bus = new PrivateSystemBus; }
    static void TearDownTestSuite()
    {
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_bus->address().isEmpty()) << "no private bus: " << s_bus->log().constData();
        ASSERT_EQ(QDateTime(kDate, kTime).toMSecsSinceEpoch() * 1000, kTargetUsec) << "not in Beijing's zone";
        m_wallAtStart = QDateTime::currentMSecsSinceEpoch();
        m_running.start();
    }

    void TearDown() override
    {
        // Whatever timedated answered, the machine's own clock was left
        // alone: it still runs with the monotonic clock (tests run as root in
        // CI, where a clock set by the program would be the real one).
        const qint64 drift = QDateTime::currentMSecsSinceEpoch() - m_wallAtStart - m_running.elapsed();
        EXPECT_LT(std::abs(drift), 2000) << "the machine's clock moved";
    }

    static PrivateSystemBus *s_bus;
    qint64 m_wallAtStart = 0;
    QElapsedTimer m_running;
};

PrivateSystemBus *TimedatedTest::s_bus = nullptr;

} // namespace

// The moment goes to timedated as microseconds since the epoch, absolute,
// and polkit is told not to ask anyone; an accepted setting writes nothing.
TEST_F(TimedatedTest, AsksTimedatedForTheMomentAsAnAbsoluteTimeWithoutAPrompt)
{
    TimedatedStandIn timedated(s_bus->address());
    ASSERT_TRUE(timedated.isServing());
    CapturedStandardError standardError;

    platform::SetLocalDateTime(kDate, kTime);
    ASSERT_TRUE(WaitUntil([&] { return timedated.answered() == 1; }));
    const QList<TimedatedCall> calls = timedated.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().usecUtc, kTargetUsec);
    EXPECT_FALSE(calls.first().relative);
    EXPECT_FALSE(calls.first().interactive);

    // A refusal after it: once its line is there, the accepted call's answer
    // (which came first) has been taken too, and it wrote nothing.
    timedated.refuseWith(kAutomaticSync, kAutomaticSyncText);
    platform::SetLocalDateTime(kDate, kTime);
    ASSERT_TRUE(WaitUntil([&] { return standardError.text().endsWith('\n'); }));
    const QByteArray refused = kRefusedLine + kAutomaticSyncText.toUtf8() + " (" + kAutomaticSync.toUtf8() + ")\n";
    EXPECT_EQ(standardError.text().toStdString(), refused.toStdString());
}

// Automatic time synchronisation on, polkit's no, or no timedated at all:
// the clock stays as it is, and one line on standard error gives timedated's
// (or the bus's) reason.
TEST_F(TimedatedTest, RefusalIsReportedOnOneLine)
{
    const struct {
        const char *what;
        const char *error;
        const char *message;
        const char *reason;
    } refusals[] = {
        {"automatic time synchronisation on", "org.freedesktop.timedate1.AutomaticTimeSyncEnabled",
         "Automatic time synchronization is enabled", "Automatic time synchronization is enabled"},
        {"not allowed", "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
         "Interactive authentication required.", "Interactive authentication required."},
        {"not allowed, told on two lines", "org.freedesktop.DBus.Error.AccessDenied",
         "Access denied\nby the local rules", "Access denied by the local rules"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        TimedatedStandIn timedated(s_bus->address());
        ASSERT_TRUE(timedated.isServing());
        timedated.refuseWith(QString::fromUtf8(r.error), QString::fromUtf8(r.message));
        CapturedStandardError standardError;
        platform::SetLocalDateTime(kDate, kTime);
        ASSERT_TRUE(WaitUntil([&] { return standardError.text().endsWith('\n'); }));
        EXPECT_EQ(standardError.text().toStdString(),
                  (kRefusedLine + r.reason + " (" + r.error + ")\n").toStdString());
        EXPECT_EQ(timedated.calls().size(), 1);
    }

    // Nobody holds the name: the bus itself refuses.
    CapturedStandardError standardError;
    platform::SetLocalDateTime(kDate, kTime);
    ASSERT_TRUE(WaitUntil([&] { return standardError.text().endsWith('\n'); }));
    const QByteArray line = standardError.text();
    EXPECT_TRUE(line.startsWith(kRefusedLine)) << line.constData();
    EXPECT_TRUE(line.endsWith("(org.freedesktop.DBus.Error.ServiceUnknown)\n")) << line.constData();
    EXPECT_EQ(line.count('\n'), 1);
}

// The request returns before timedated has answered and handles no event
// while it is made: the program's event loop (the bells, the relay board, the
// listeners) runs on while timedated and polkit take their time.
TEST_F(TimedatedTest, TheEventLoopRunsWhileTimedatedAnswers)
{
    TimedatedStandIn timedated(s_bus->address());
    ASSERT_TRUE(timedated.isServing());
    timedated.refuseWith(kAutomaticSync, kAutomaticSyncText);
    timedated.answerAfter(500);
    CapturedStandardError standardError;

    bool asking = false;
    bool eventWhileAsking = false;
    int ticksBeforeTheAnswer = 0;
    QTimer ticking;
    QTimer::singleShot(0, &ticking, [&] { eventWhileAsking = asking; });
    QObject::connect(&ticking, &QTimer::timeout, &ticking, [&] {
        if (timedated.answered() == 0)
            ++ticksBeforeTheAnswer;
    });
    ticking.start(10);

    asking = true;
    platform::SetLocalDateTime(kDate, kTime);
    asking = false;
    EXPECT_EQ(timedated.answered(), 0) << "the request waited for timedated's answer";
    EXPECT_FALSE(eventWhileAsking) << "the request ran an event loop of its own";

    ASSERT_TRUE(WaitUntil([&] { return standardError.text().endsWith('\n'); }));
    EXPECT_GT(ticksBeforeTheAnswer, 0);
    EXPECT_TRUE(standardError.text().startsWith(kRefusedLine + kAutomaticSyncText.toUtf8()));
    EXPECT_EQ(timedated.calls().size(), 1);
}
