#include "playback/WeatherForecast.h"

#include "support/SpokenTexts.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"

#include "platform/Gbk.h"
#include "platform/InstallSettings.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A web server on 127.0.0.1 that answers every GET with one fixed response
// and counts what reaches it.
class TestWebServer
{
public:
    TestWebServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    // Without a declared length the body runs until the server closes the
    // connection, as an HTTP/1.0 server may send it.
    void setResponse(QByteArray body, int status = 200, bool declareLength = true)
    {
        m_body = std::move(body);
        m_status = status;
        m_declareLength = declareLength;
    }

    int connections = 0;
    QStringList requestTargets;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        requestTargets.append(QString::fromLatin1(requestLine.value(1)));
        m_pending.remove(socket);
        const QByteArray reason = m_status == 200 ? "OK" : "Not Found";
        const QByteArray length =
            m_declareLength ? "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n" : QByteArray();
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reason
                      + "\r\nContent-Type: text/html; charset=gb2312\r\n" + length
                      + "Connection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QByteArray m_body;
    int m_status = 200;
    bool m_declareLength = true;
};

// A page laid out as the weather service's: the 5th, 8th, 11th and 14th runs
// of Chinese characters are the weather words, and each "℃" after a digit
// adds a one-byte run of its own (its second byte), which the numbering
// counts.
QByteArray ForecastPage()
{
    return platform::ToGbk(QStringLiteral(
        "<html><head><title>南京天气预报</title></head><body>\r\n" // W1
        "<div>今天</div><div>白天</div><div>夜间</div>\r\n"        // W2..W4
        "<div>晴</div><span>5℃</span><span>-3℃</span>\r\n"       // W5, T1 W6, T2 W7
        "<div>北风</div>\r\n"                                      // W8
        "<div>明天</div><div>白天</div>\r\n"                       // W9, W10
        "<div>多云</div><span>6℃</span><span>-1℃</span>\r\n"     // W11, T3 W12, T4 W13
        "<div>微风</div></body></html>\r\n"));                     // W14
}

const QString kNanjingForecast = QStringLiteral("南京  今天：晴 -3℃～5℃ 北风   明天：多云 -1℃～6℃ 微风");

class WeatherTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        m_clock = std::make_unique<TestClock>(QDateTime(QDate(2024, 3, 7), QTime(6, 23, 0)));
        m_pause = std::make_unique<InstantPause>(m_clock.get());
        m_server.setResponse(ForecastPage());
        platform::WriteInstallSetting(QStringLiteral("weather_page_host"),
                                      QStringLiteral("http://") + m_server.hostPort());
        platform::WriteInstallSetting(QStringLiteral("weather_main_host"), m_server.hostPort());
        appState().weatherCity = QStringLiteral("南京");
        appState().weatherUrl = WeatherPageAddress(appState().weatherCity, QString());
    }

    void TearDown() override
    {
        m_pause.reset();
        m_clock.reset();
        SystemFixture::TearDown();
    }

    QString label() const { return mainWindow().WeatherLabel->text(); }

    // Lets connections that were made but not yet taken reach the server.
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    TestWebServer m_server;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<InstantPause> m_pause;
};

TEST_F(WeatherTest, FetchFillsLabelFromPage)
{
    RefreshWeatherForecast();

    EXPECT_EQ(label(), kNanjingForecast);
    EXPECT_EQ(m_server.requestTargets, QStringList{QStringLiteral("/index.php?c=code&id=11&icon=2&py=nanjing")});
    EXPECT_EQ(appState().weatherFetchDate, QStringLiteral("24-03-07"));
    EXPECT_EQ(m_pause->taken, QList<int>{200});
}

TEST_F(WeatherTest, FetchesOnlyOncePerDayWhileLabelHoldsForecast)
{
    RefreshWeatherForecast();
    ASSERT_EQ(label(), kNanjingForecast);
    settle();
    const int connections = m_server.connections;
    m_server.setResponse(platform::ToGbk(QStringLiteral("<p>另一页</p>")));

    m_clock->set(QDateTime(QDate(2024, 3, 7), QTime(23, 59, 59)));
    RefreshWeatherForecast();
    settle();
    EXPECT_EQ(m_server.connections, connections);
    EXPECT_EQ(m_server.requestTargets.size(), 1);
    EXPECT_EQ(label(), kNanjingForecast);

    // The next day fetches again; this page lacks a forecast, so yesterday's
    // stays in view.
    m_clock->set(QDateTime(QDate(2024, 3, 8), QTime(6, 23, 0)));
    RefreshWeatherForecast();
    EXPECT_EQ(m_server.requestTargets.size(), 2);
    EXPECT_EQ(appState().weatherFetchDate, QStringLiteral("24-03-08"));
    EXPECT_EQ(label(), kNanjingForecast);
}

TEST_F(WeatherTest, EmptyLabelFetchesAgainOnTheSameDay)
{
    m_server.setResponse({}, 404);
    RefreshWeatherForecast();
    ASSERT_EQ(label(), QString());
    m_server.setResponse(ForecastPage());

    RefreshWeatherForecast();
    EXPECT_EQ(m_server.requestTargets.size(), 2);
    EXPECT_EQ(label(), kNanjingForecast);
}

TEST_F(WeatherTest, UnreachableMainHostLeavesLabelAndReadsNoPage)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString closedPort = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    for (const QString &mainHost : {QString(), closedPort}) {
        SCOPED_TRACE(mainHost.toStdString());
        platform::WriteInstallSetting(QStringLiteral("weather_main_host"), mainHost);
        mainWindow().WeatherLabel->setText(QStringLiteral("昨天的预报"));
        appState().weatherFetchDate = QStringLiteral("24-03-06");

        RefreshWeatherForecast();
        settle();
        EXPECT_EQ(label(), QStringLiteral("昨天的预报"));
        EXPECT_EQ(appState().weatherFetchDate, QStringLiteral("24-03-07"));
        EXPECT_EQ(m_server.connections, 0);
        EXPECT_TRUE(m_pause->taken.isEmpty());
    }
}

TEST_F(WeatherTest, PageWithoutWholeForecastLeavesLabel)
{
    struct Case {
        const char *name;
        QByteArray body;
        int status;
    };
    const QByteArray page = ForecastPage();
    const QList<Case> cases = {
        {"EmptyBody", {}, 200},
        {"HttpError", page, 404},
        // Cut after T4 and W13: thirteen words, four temperatures.
        {"ThirteenWords", page.left(page.indexOf(platform::ToGbk(QStringLiteral("微风")))), 200},
        // Cut before T4: fourteen words are not reached either, but the
        // temperatures run short first.
        {"ThreeTemperatures", page.left(page.indexOf("-1")), 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.setResponse(c.body, c.status);
        mainWindow().WeatherLabel->setText(QStringLiteral("昨天的预报"));
        appState().weatherFetchDate.clear();

        RefreshWeatherForecast();
        EXPECT_EQ(label(), QStringLiteral("昨天的预报"));
        EXPECT_EQ(appState().weatherFetchDate, QStringLiteral("24-03-07"));
    }
    EXPECT_EQ(m_server.requestTargets.size(), cases.size());
}

TEST(WeatherMatches, WorkOnGbkBytes)
{
    struct Case {
        const char *name;
        QString page;
        QList<QByteArray> words;
        QList<QByteArray> temperatures;
    };
    const QByteArray celsius = "\xA1\xE6";
    const QList<Case> cases = {
        // ℃ after a digit: its second byte starts a one-byte word match.
        {"CelsiusAfterDigit", QStringLiteral("12℃<"), {"\xE6"}, {"12" + celsius}},
        // Full-width colon after ASCII: its second byte 0xBA is a word of its own.
        {"ColonAfterAscii", QStringLiteral("a："), {"\xBA"}, {}},
        // After Chinese characters both lengthen the run instead.
        {"ColonAfterChinese", QStringLiteral("今天：晴<"), {platform::ToGbk(QStringLiteral("今天：晴"))}, {}},
        {"NegativeTemperature", QStringLiteral("<b>-3℃</b>"), {"\xE6"}, {"-3" + celsius}},
        // The leftmost match wins: of "123℃" only "23℃" is a temperature.
        {"ThreeDigits", QStringLiteral("123℃"), {"\xE6"}, {"23" + celsius}},
        {"DoubleMinus", QStringLiteral("--5℃ 7℃"), {"\xE6", "\xE6"}, {"-5" + celsius, "7" + celsius}},
        {"DigitsWithoutCelsius", QStringLiteral("12 度"), {platform::ToGbk(QStringLiteral("度"))}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray page = platform::ToGbk(c.page);
        EXPECT_EQ(WeatherWordMatches(page), c.words);
        EXPECT_EQ(WeatherTemperatureMatches(page), c.temperatures);
    }
}

TEST_F(WeatherTest, AddressJoinsHostPathPinyinAndSuffix)
{
    const QString fixed = QStringLiteral("http://") + m_server.hostPort() + QStringLiteral("/index.php?c=code&id=11&icon=2&py=");
    EXPECT_EQ(WeatherPageAddress(QStringLiteral("南京"), QString()), fixed + QStringLiteral("nanjing"));
    EXPECT_EQ(WeatherPageAddress(QStringLiteral("绿春"), QStringLiteral("1")), fixed + QStringLiteral("lvchun1"));
    EXPECT_EQ(WeatherPageAddress(QString(), QStringLiteral("2")), fixed + QStringLiteral("2"));
    EXPECT_EQ(WeatherPageAddress(QString(), QString()), fixed);

    // Place names read as a whole where the phrase dictionary knows them;
    // their characters' first readings would give zhangsha, zhongqing,
    // shamen and bangbu. A name it does not know is read character by
    // character.
    const std::pair<QString, const char *> places[] = {
        {QStringLiteral("长沙"), "changsha"}, {QStringLiteral("重庆"), "chongqing"},
        {QStringLiteral("厦门"), "xiamen"},   {QStringLiteral("蚌埠"), "bengbu"},
        {QStringLiteral("长春"), "changchun"}, {QStringLiteral("澄川长"), "chengchuanzhang"},
    };
    for (const auto &[city, reading] : places)
        EXPECT_EQ(WeatherPageAddress(city, QString()), fixed + QString::fromLatin1(reading)) << reading;

    // A host given without scheme or with a trailing slash still gives one address.
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), QStringLiteral("weather.example.com/"));
    EXPECT_EQ(WeatherPageAddress(QStringLiteral("南京"), QString()),
              QStringLiteral("http://weather.example.com/index.php?c=code&id=11&icon=2&py=nanjing"));
}

TEST_F(WeatherTest, PageBeyondTheSizeBoundCountsAsNoPage)
{
    // A whole forecast padded beyond the bound: a wrong or hostile server
    // must not make a bell tick hold that much memory. The page is asked for
    // and refused, whether its head declares the length or the body only runs
    // past the bound; the forecast in view stays.
    for (const bool declareLength : {true, false}) {
        SCOPED_TRACE(declareLength ? "DeclaredLength" : "UndeclaredLength");
        m_server.setResponse(ForecastPage() + QByteArray(3 * 1024 * 1024, ' '), 200, declareLength);
        m_server.requestTargets.clear();
        mainWindow().WeatherLabel->setText(QStringLiteral("昨天的预报"));
        appState().weatherFetchDate = QStringLiteral("24-03-06");

        RefreshWeatherForecast();
        EXPECT_EQ(m_server.requestTargets,
                  QStringList{QStringLiteral("/index.php?c=code&id=11&icon=2&py=nanjing")});
        EXPECT_EQ(label(), QStringLiteral("昨天的预报"));
        EXPECT_EQ(appState().weatherFetchDate, QStringLiteral("24-03-07"));
    }
}

TEST_F(WeatherTest, SuffixBlankReachesServerEncoded)
{
    appState().weatherUrl = WeatherPageAddress(appState().weatherCity, QStringLiteral(" "));
    RefreshWeatherForecast();
    EXPECT_EQ(m_server.requestTargets,
              QStringList{QStringLiteral("/index.php?c=code&id=11&icon=2&py=nanjing%20")});
    EXPECT_EQ(label(), kNanjingForecast);
}

TEST_F(WeatherTest, SpeaksOnlyAForecastThatIsPresent)
{
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), QString());
    SpeakWeatherForecast();
    EXPECT_FALSE(appState().speechEngine->isSpeaking());

    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), m_server.hostPort());
    SpeakWeatherForecast();
    EXPECT_EQ(label(), kNanjingForecast);
    EXPECT_EQ(SpokenTexts(), QStringList{WeatherAnnouncement(kNanjingForecast)});
    appState().speechEngine->stop();

    EXPECT_EQ(WeatherAnnouncement(kNanjingForecast),
              QStringLiteral("下面 澄川铃声系统为你播报天气预报:") + kNanjingForecast
                  + QStringLiteral("  天气预报播报完毕"));
}

} // namespace
