#include "scheduler/NetworkTime.h"

#include "platform/Pause.h"
#include "platform/WebTime.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/WebTimeServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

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
        qputenv("VEMRA_TIME_SERVER", m_server.address().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("VEMRA_TIME_SERVER");
        SystemFixture::TearDown();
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

// A pause that gives the loopback a moment to carry what is on its way (the
// held answer, sent first) and then moves the machine's running time on by
// the pause's whole length, as a bell's wait takes it.
class RunningTimePause : public platform::Pauser
{
public:
    RunningTimePause(RecordingSystemClock &clock, WebTimeServer &server)
        : m_clock(clock)
        , m_server(server)
    {
        platform::Pauser::setInstance(this);
    }
    ~RunningTimePause() override { platform::Pauser::setInstance(nullptr); }

    void pause(int milliseconds) override
    {
        taken.append(milliseconds);
        m_server.answerHeld();
        platform::RunWaitLoop(100);
        m_clock.uptime += milliseconds;
    }
    QList<int> taken;

private:
    RecordingSystemClock &m_clock;
    WebTimeServer &m_server;
};

// A bell rings while the time server takes 1.4 s to answer, and its wait (a
// radio slot of a minute) runs inside the request's: the answer comes during
// that wait, and only the request's own time is added.
TEST_F(NetworkTimeTest, BellRungDuringTheRequestAddsNothing)
{
    TestClock wallClock(kNow);
    RunningTimePause pause(m_clock, m_server);
    AppState &s = appState();
    s.timetableTimes = {QStringLiteral("11:00:00")};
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
        m_clock.uptime += 1400;
        QTimer::singleShot(0, m_window.get(), [this] { emit m_window->BellClockTimer->tick(); });
    };

    EXPECT_TRUE(FetchWebTimeAndSetClock());
    EXPECT_EQ(pause.taken, (QList<int>{60000, 300})) << "the bell rang inside the request";
    EXPECT_EQ(m_clock.set, QList<QDateTime>{QDateTime(QDate(2025, 12, 14), QTime(11, 20, 1))});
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
    qputenv("VEMRA_TIME_SERVER", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    EXPECT_FALSE(FetchWebTimeAndSetClock());

    EXPECT_TRUE(m_clock.set.isEmpty());
}

TEST_F(NetworkTimeTest, WithoutATimeServerNothingIsAsked)
{
    m_server.date = "Sun, 14 Dec 2025 03:20:00 GMT";
    for (const char *server : {"", "   "}) {
        qputenv("VEMRA_TIME_SERVER", server);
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
        qputenv("VEMRA_TIME_SERVER", form.toUtf8());
        EXPECT_TRUE(FetchWebTimeAndSetClock());
        ASSERT_FALSE(m_server.requests.isEmpty());
        EXPECT_TRUE(m_server.requests.last().startsWith("GET /special/time/ HTTP/1.1\r\n"));
    }
    EXPECT_EQ(m_clock.set.size(), 3);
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
