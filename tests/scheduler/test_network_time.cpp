#include "scheduler/NetworkTime.h"

#include "platform/InstallSettings.h"
#include "platform/Pause.h"
#include "platform/WebTime.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include "support/HandAlarm.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TestEnvironment.h"
#include "support/WebTimeServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

const QDateTime kNow(QDate(2025, 12, 14), QTime(11, 0, 0));

} // namespace

TEST(ParseDateHeader, AcceptsThePreferredFormOnly)
{
    TestClock clock(kNow);
    const struct {
        const char *header;
        std::optional<QDateTime> parsed;
    } cases[] = {
        {"Sun, 14 Dec 2025 03:20:00 GMT", QDateTime(QDate(2025, 12, 14), QTime(3, 20, 0))},
        {"Thu, 01 Jan 2009 00:00:00 GMT", QDateTime(QDate(2009, 1, 1), QTime(0, 0, 0))},
        {"Fri, 31 Dec 5000 23:59:59 GMT", QDateTime(QDate(5000, 12, 31), QTime(23, 59, 59))},
        // The weekday name is not looked at.
        {"Xyz, 29 Feb 2024 12:00:00 GMT", QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0))},
        {"Sun, 14 Dec 2025 03:20:00 UTC", std::nullopt},
        {"Sun, 14 Dec 2025 03:20:00 gmt", std::nullopt},
        {"Sun, 14 dec 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 14 jan 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 14 Sept 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 14 Dec 2008 03:20:00 GMT", std::nullopt},
        {"Sun, 14 Dec 5001 03:20:00 GMT", std::nullopt},
        {"Sun, 14 Dec year 03:20:00 GMT", std::nullopt},
        {"Sun, 00 Dec 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 32 Dec 2025 03:20:00 GMT", std::nullopt},
        {"Sun,  14 Dec 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 14 Dec 2025 03:20:00 GMT +0000", std::nullopt},
        {"Sun Dec 14 03:20:00 2025", std::nullopt},
        {"Sun Dec  4 03:20:00 2025", std::nullopt},
        {"Sunday, 14-Dec-25 03:20:00 GMT", std::nullopt},
        {"", std::nullopt},
        // Fields that pass their tests but name no moment.
        {"Sun, 31 Nov 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 29 Feb 2025 03:20:00 GMT", std::nullopt},
        {"Sun, 14 Dec 2025 25:61:00 GMT", std::nullopt},
        {"Sun, 14 Dec 2025 noon GMT", std::nullopt},
        {"Sun, 14 Dec 2025x 03:20:00 GMT", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        QDateTime out;
        const bool accepted = ParseDateHeader(QString::fromUtf8(c.header), out);
        EXPECT_EQ(accepted, c.parsed.has_value());
        if (c.parsed) {
            EXPECT_EQ(out.date(), c.parsed->date());
            EXPECT_EQ(out.time(), c.parsed->time());
        } else {
            EXPECT_EQ(out, kNow) << "a refused header leaves the current moment";
        }
    }
}

namespace {

// A loopback time server as the installation's "time_server" and the PC's
// clock replaced by a recorder.
class NetworkTimeTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        platform::WriteInstallSetting(QStringLiteral("time_server"), m_server.address());
    }

    // The server's answer takes `milliseconds` of the machine's running time.
    void answerAfter(qint64 milliseconds)
    {
        m_server.onRequest = [this, milliseconds] { m_clock.uptime += milliseconds; };
    }

    WebTimeServer m_server;
    RecordingSystemClock m_clock;
};

struct CorrectionCase {
    const char *name;
    const char *date;
    qint64 requestMs;
    QDateTime set;
};

class CorrectionTest : public NetworkTimeTest, public ::testing::WithParamInterface<CorrectionCase>
{
};

} // namespace

// Greenwich time plus eight hours plus the request's whole seconds, the date
// carried along.
TEST_P(CorrectionTest, SetsBeijingTime)
{
    const CorrectionCase &c = GetParam();
    m_server.date = c.date;
    answerAfter(c.requestMs);

    EXPECT_TRUE(FetchWebTimeAndSetClock());
    ASSERT_EQ(m_server.requests.size(), 1);
    EXPECT_TRUE(m_server.requests.first().startsWith("GET /special/time/ HTTP/1.1\r\n"));
    EXPECT_EQ(m_clock.set, QList<QDateTime>{c.set});
}

INSTANTIATE_TEST_SUITE_P(
    Dates, CorrectionTest,
    ::testing::Values(
        CorrectionCase{"OneAndAHalfSeconds", "Sun, 14 Dec 2025 03:20:00 GMT", 1400,
                       QDateTime(QDate(2025, 12, 14), QTime(11, 20, 1))},
        CorrectionCase{"UnderASecondAddsNothing", "Sun, 14 Dec 2025 03:20:00 GMT", 999,
                       QDateTime(QDate(2025, 12, 14), QTime(11, 20, 0))},
        CorrectionCase{"EndOfMonth", "Sun, 30 Nov 2025 20:00:00 GMT", 0,
                       QDateTime(QDate(2025, 12, 1), QTime(4, 0, 0))},
        CorrectionCase{"EndOfYear", "Wed, 31 Dec 2025 16:00:05 GMT", 2000,
                       QDateTime(QDate(2026, 1, 1), QTime(0, 0, 7))},
        CorrectionCase{"LeapDay", "Wed, 28 Feb 2024 23:30:00 GMT", 0,
                       QDateTime(QDate(2024, 2, 29), QTime(7, 30, 0))}),
    [](const auto &info) { return std::string(info.param.name); });

// The Date header is read wherever it stands among the answer's headers,
// the last one before the blank line included.
TEST_F(NetworkTimeTest, DateHeaderCountsWhereverItStands)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    const struct {
        const char *name;
        WebTimeServer::DatePlace place;
    } places[] = {
        {"first", WebTimeServer::DatePlace::First},
        {"between", WebTimeServer::DatePlace::Between},
        {"last", WebTimeServer::DatePlace::Last},
    };
    for (const auto &[name, place] : places) {
        SCOPED_TRACE(name);
        m_server.datePlace = place;
        m_clock.set.clear();
        EXPECT_TRUE(FetchWebTimeAndSetClock());
        EXPECT_EQ(m_clock.set, QList<QDateTime>{QDateTime(QDate(2025, 12, 14), QTime(11, 20, 0))});
    }
}

namespace {

// A bell's wait, as the test's fixture passes it.
class BellWait : public platform::Pauser
{
public:
    explicit BellWait(std::function<void(int milliseconds)> wait)
        : m_wait(std::move(wait))
    {
        platform::Pauser::setInstance(this);
    }
    ~BellWait() override { platform::Pauser::setInstance(nullptr); }

    void pause(int milliseconds) override
    {
        taken.append(milliseconds);
        m_wait(milliseconds);
    }
    QList<int> taken;

private:
    std::function<void(int milliseconds)> m_wait;
};

// A bell rings inside the time request. The bell clock runs on a test clock
// that its alarm, rung by hand, moves on, and a setting of the PC's clock
// moves that clock and reaches the bell clock as the kernel reports a
// setting. A row of "播电台+下课" (a radio slot of a minute, then a bell) is
// due at 11:20:02; the PC's clock runs two seconds ahead of the time server,
// whose answer takes 1.4 s and comes as the row's second begins.
class BellInsideTheRequestTest : public NetworkTimeTest
{
protected:
    void SetUp() override
    {
        NetworkTimeTest::SetUp();
        auto alarm = std::make_unique<HandAlarm>(m_wallClock);
        m_alarm = alarm.get();
        m_window->BellClockTimer->setAlarm(std::move(alarm));
        m_window->BellClockTimer->setPeriod(1000);
        m_clock.onSet = [this](const QDateTime &moment) { m_alarm->clockSetTo(moment); };

        AppState &s = appState();
        s.timetableTimes = {QStringLiteral("11:20:02")};
        s.timetableBells = {QStringLiteral("播电台+下课")};
        s.timetableTracks = {QStringLiteral("默认")};
        for (int w = 1; w <= 7; ++w)
            s.timetableWeekdays[size_t(w)] = {QStringLiteral("是")};
        s.timetableRowCount = 1;
        s.slotSeconds = 60;
        m_window->TimetableListGrid->setGridRowCount(2);

        m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
        m_server.answer = WebTimeServer::Answer::Held;
        m_server.onRequest = [this] {
            m_readsAtRequest = m_clock.uptimeReads;
            passes(1400);
            QTimer::singleShot(0, m_window.get(), [this] { m_alarm->ringAt(m_wallClock.current()); });
        };
    }

    // The machine's running time and the wall clock move on together.
    void passes(qint64 milliseconds)
    {
        m_clock.uptime += milliseconds;
        m_wallClock.advanceMilliseconds(milliseconds);
    }

    // Rings the bell clock's alarm each time it is due until the wall clock
    // reaches `until`.
    void runBellClockUntil(const QDateTime &until)
    {
        while (m_alarm->setFor && m_wallClock.current() < until)
            m_alarm->ringAt(m_alarm->setMoment());
    }

    // How often the row rang: each ring waits its radio slot once.
    qsizetype rowRings() const { return m_pause.taken.count(60000); }

    // Serves the loopback until the request has taken in the held head,
    // which it stamps with the running time as it comes.
    void serveUntilTheHeadIsTaken()
    {
        const QDeadlineTimer deadline(10000);
        while (m_clock.uptimeReads == m_readsAtRequest && !deadline.hasExpired())
            platform::RunWaitLoop(5);
        EXPECT_GT(m_clock.uptimeReads, m_readsAtRequest) << "the head was not taken in during the bell's wait";
    }

    // What a bell's wait serves before its time has passed.
    std::function<void()> whileWaiting = [this] { serveUntilTheHeadIsTaken(); };

    TestClock m_wallClock{QDateTime(QDate(2025, 12, 14), QTime(11, 20, 0, 600))};
    HandAlarm *m_alarm = nullptr;
    // How often the running time had been read when the request came.
    int m_readsAtRequest = 0;
    // A bell's wait: the held answer goes out and the wait serves what comes,
    // then its whole length passes and the bell clock's alarm rings at its
    // end, as the kernel's rings each second meanwhile (the bell clock's
    // handler, still busy, drops that tick).
    BellWait m_pause{[this](int milliseconds) {
        m_server.answerHeld();
        whileWaiting();
        passes(milliseconds);
        m_alarm->ringAt(m_wallClock.current());
    }};
};

} // namespace

// The header is the server's time when it answered; the clock is set when
// the request returns, after the bell's wait. The whole time from the
// request's start is added (1.4 s + 60.3 s), so the clock is not set back
// into the span the bell clock has already ticked, and the row does not ring
// again.
TEST_F(BellInsideTheRequestTest, BellRungDuringTheRequestIsCounted)
{
    EXPECT_TRUE(FetchWebTimeAndSetClock());
    EXPECT_EQ(m_pause.taken, (QList<int>{60000, 300})) << "the bell rang inside the request";
    EXPECT_EQ(m_clock.set, QList<QDateTime>{QDateTime(QDate(2025, 12, 14), QTime(11, 21, 1))});
    EXPECT_EQ(m_wallClock.current().time(), QTime(11, 21, 1));

    runBellClockUntil(QDateTime(QDate(2025, 12, 14), QTime(11, 23, 0)));
    EXPECT_EQ(rowRings(), 1);
}

// A server that sends a body without end after the head while a bell holds
// the request for a minute: the request takes in no more than a head
// (the server gets rid of only what the kernel's buffers hold besides), and
// still gives its Date.
TEST_F(BellInsideTheRequestTest, BodySentWhileABellHoldsTheRequestIsNotTakenIn)
{
    m_server.heldAs = WebTimeServer::Answer::Stream;
    m_server.streamLimit = qint64(64) << 20;
    // The wait lasts until the server can send no more, or has sent it all.
    whileWaiting = [this] {
        serveUntilTheHeadIsTaken();
        for (qint64 before = -1; m_server.streamed != before && m_server.streamed < m_server.streamLimit;) {
            before = m_server.streamed;
            platform::RunWaitLoop(150);
        }
    };
    EXPECT_TRUE(FetchWebTimeAndSetClock());
    EXPECT_EQ(m_pause.taken, (QList<int>{60000, 300}));
    EXPECT_EQ(m_clock.set, QList<QDateTime>{QDateTime(QDate(2025, 12, 14), QTime(11, 21, 1))});
    EXPECT_LT(m_server.streamed, qint64(16) << 20);
}

// Each stage has its own limit, so an answer later than all of them together
// was held up by more than the network: its age is unknown and the clock is
// left alone.
TEST_F(NetworkTimeTest, AnswerLaterThanAllLimitsTogetherSetsNothing)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    answerAfter(25000);
    EXPECT_TRUE(FetchWebTimeAndSetClock());
    EXPECT_EQ(m_clock.set, QList<QDateTime>{QDateTime(QDate(2025, 12, 14), QTime(11, 20, 25))});
    answerAfter(25001);
    EXPECT_FALSE(FetchWebTimeAndSetClock());
    EXPECT_EQ(m_clock.set.size(), 1);
}

TEST_F(NetworkTimeTest, NoUsableTimeLeavesTheClockAlone)
{
    // No Date header; a refused one; a server that hangs up; one that never
    // answers is left to the limits (see the request's own test below).
    m_server.date.clear();
    EXPECT_FALSE(FetchWebTimeAndSetClock());
    m_server.date = "Sun, 14 Dec 2025 03:20:00 UTC";
    EXPECT_FALSE(FetchWebTimeAndSetClock());
    m_server.answer = WebTimeServer::Answer::Close;
    EXPECT_FALSE(FetchWebTimeAndSetClock());
    EXPECT_EQ(m_server.requests.size(), 2);

    // Nobody listening.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    platform::WriteInstallSetting(QStringLiteral("time_server"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_FALSE(FetchWebTimeAndSetClock());

    EXPECT_TRUE(m_clock.set.isEmpty());
}

TEST_F(NetworkTimeTest, WithoutATimeServerNothingIsAsked)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    for (const char *server : {"", "   "}) {
        platform::WriteInstallSetting(QStringLiteral("time_server"), QString::fromLatin1(server));
        EXPECT_FALSE(FetchWebTimeAndSetClock());
    }
    EXPECT_TRUE(m_server.requests.isEmpty());
    EXPECT_TRUE(m_clock.set.isEmpty());
}

// The setting is trimmed, and a host given without a scheme is a web host.
TEST_F(NetworkTimeTest, ServerSettingForms)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    const QString forms[] = {
        QStringLiteral("  ") + m_server.address() + QStringLiteral(" "),
        m_server.address() + u'/',
        QStringLiteral("127.0.0.1:%1").arg(m_server.port()),
    };
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        platform::WriteInstallSetting(QStringLiteral("time_server"), form);
        EXPECT_TRUE(FetchWebTimeAndSetClock());
        ASSERT_FALSE(m_server.requests.isEmpty());
        EXPECT_TRUE(m_server.requests.last().startsWith("GET /special/time/ HTTP/1.1\r\n"));
    }
    EXPECT_EQ(m_clock.set.size(), 3);
}

// A setting with blanks around it, as an environment variable may give it
// (the installation file trims its values itself), is trimmed too. The new
// run asks this test's server.
TEST_F(NetworkTimeTest, ServerSettingWithBlanksAroundIsTrimmed)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    if (IsNewRun()) {
        EXPECT_TRUE(FetchWebTimeAndSetClock());
        return;
    }
    const QByteArray padded = "  " + m_server.address().toUtf8() + " ";
    const TestRun run = RunCurrentTestAgain({{"VEMRA_TIME_SERVER", padded}});
    EXPECT_TRUE(run.passed) << run.outcome().constData() << ":\n" << run.output.constData();
    ASSERT_EQ(m_server.requests.size(), 1);
    EXPECT_TRUE(m_server.requests[0].startsWith("GET /special/time/ HTTP/1.1\r\n"));
}

TEST_F(NetworkTimeTest, MenuItemCorrectsTheClock)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    m_window->SyncClockItem->trigger();
    EXPECT_EQ(m_clock.set, QList<QDateTime>{QDateTime(QDate(2025, 12, 14), QTime(11, 20, 0))});
}

// A server that takes the request and never answers holds the caller for
// the receiving limit: no less (nothing gave up early), and well short of the
// sending limit, the next bigger one (no other stage's limit was taken).
TEST(ResponseHeaderRequest, SilentServerEndsAtTheReceivingLimit)
{
    WebTimeServer server;
    server.answer = WebTimeServer::Answer::Silent;
    server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    const platform::RequestTimeouts limits{4000, 3000, 2000, 200};
    QElapsedTimer elapsed;
    elapsed.start();
    const platform::ResponseHeader answer =
        platform::ReadResponseHeader(server.address() + QStringLiteral("/special/time/"), "Date", limits);
    const qint64 held = elapsed.elapsed();
    EXPECT_EQ(answer.value, QString());
    EXPECT_EQ(answer.headArrivedAt, -1);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_GE(held, limits.receive);
    EXPECT_LT(held, limits.send);
}

TEST(ResponseHeaderRequest, ReadsTheNamedHeaderWhateverItsCase)
{
    WebTimeServer server;
    server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    const platform::RequestTimeouts limits{5000, 5000, 10000, 5000};
    const QString url = server.address() + QStringLiteral("/special/time/");
    const QString date = QStringLiteral("Sun, 14 Dec 2025 03:20:00 GMT");
    const platform::ResponseHeader answer = platform::ReadResponseHeader(url, "date", limits);
    EXPECT_EQ(answer.value, date);
    EXPECT_GE(answer.headArrivedAt, 0);
    EXPECT_EQ(platform::ReadResponseHeader(url, "Server", limits).value, QStringLiteral("test"));
    // The last header before the blank line.
    EXPECT_EQ(platform::ReadResponseHeader(url, "Connection", limits).value, QStringLiteral("close"));
    EXPECT_EQ(platform::ReadResponseHeader(url, "Last-Modified", limits).value, QString());
    // A name is resolved, and each of its addresses tried: the server
    // listens on 127.0.0.1 only.
    const QString byName = QStringLiteral("http://localhost:%1/special/time/").arg(server.port());
    EXPECT_EQ(platform::ReadResponseHeader(byName, "Date", limits).value, date);
    // A server that hangs up does not pass the secure handshake.
    server.answer = WebTimeServer::Answer::Close;
    const QString secure = QStringLiteral("https://127.0.0.1:%1/special/time/").arg(server.port());
    EXPECT_EQ(platform::ReadResponseHeader(secure, "Date", limits).value, QString());
    for (const char *bad : {"", "ftp://127.0.0.1/", "not an address", "http:///special/time/"})
        EXPECT_EQ(platform::ReadResponseHeader(QString::fromUtf8(bad), "Date", limits).value, QString()) << bad;
}
