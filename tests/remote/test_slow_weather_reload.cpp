// A timetable sent over the network reloads the system, and the reload reads
// the weather page when no forecast is shown. A weather host that answers
// late must not hold the bell clock: a row of the new timetable that falls
// due meanwhile rings in its second, once.

#include "RemoteFixture.h"
#include "platform/InstallSettings.h"
#include "platform/WorkbookWriter.h"
#include "state/MainWindow.h"
#include "support/HandAlarm.h"
#include "support/TestClock.h"

#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <functional>

namespace {

// A weather host that takes every connection and holds each page request
// while `silenceMs` pass on the test's clock (whileHeld lets them pass), then
// answers that it has no such page: the reachability test passes and the
// page read waits as long as the test wants, and gives no forecast.
class SlowWeatherHost
{
public:
    explicit SlowWeatherHost(int silenceMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, silenceMs] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The request's first bytes: the page read has begun. The
                // time passes from the event loop, outside the socket's signal.
                QObject::connect(
                    socket, &QTcpSocket::readyRead, socket,
                    [this, socket, silenceMs] {
                        ++m_requests;
                        QTimer::singleShot(0, socket, [this, socket, silenceMs] {
                            if (whileHeld)
                                whileHeld(silenceMs);
                            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                          "Connection: close\r\n\r\n");
                            socket->disconnectFromHost();
                            ++m_answered;
                        });
                    },
                    Qt::SingleShotConnection);
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    // Page requests that came, and that it has answered.
    int requests() const { return m_requests; }
    int answered() const { return m_answered; }

    std::function<void(int milliseconds)> whileHeld;

private:
    QTcpServer m_server;
    int m_requests = 0;
    int m_answered = 0;
};

QByteArray WorkbookBytes(const QString &path, const QList<QStringList> &rows)
{
    if (!platform::WriteWorkbook(path, rows, nullptr))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bell clock runs on a test clock, its alarm rung by the test: the row's
// second comes when the test lets the time pass, however slowly the upload,
// the workbook reader and the load run.
class SlowWeatherReloadTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        auto alarm = std::make_unique<HandAlarm>(m_wallClock);
        m_alarm = alarm.get();
        m_window->BellClockTimer->setPeriod(0);
        m_window->BellClockTimer->setAlarm(std::move(alarm));
        m_window->BellClockTimer->setPeriod(1000);
    }

    // `milliseconds` pass on the test clock: the bell clock's alarm rings each
    // time it falls due meanwhile, as the kernel's does. The moment of the
    // tick at which the row's bell began to play is kept.
    void passes(qint64 milliseconds)
    {
        const QDateTime until = m_wallClock.current().addMSecs(milliseconds);
        while (m_alarm->setFor && m_alarm->setMoment() <= until) {
            m_alarm->ringAt(m_alarm->setMoment());
            if (!m_rang.isValid() && m_window->MediaPlayer->URL() == bellPath(QStringLiteral("下课")))
                m_rang = m_wallClock.current();
        }
        m_wallClock.set(until);
    }

    TestClock m_wallClock{QDateTime(QDate(2025, 6, 16), QTime(10, 0, 0, 600))};
    HandAlarm *m_alarm = nullptr;
    QDateTime m_rang;
};

} // namespace

TEST_F(SlowWeatherReloadTest, ARowDueWhileTheReloadReadsTheWeatherRingsOnTimeOnce)
{
    SlowWeatherHost weather(3000);
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), weather.address());
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), QStringLiteral("http://") + weather.address());
    ASSERT_TRUE(m_window->WeatherLabel->text().isEmpty());

    // The reload's weather read takes three seconds of the bell clock, from
    // 10:00:00.6; the new timetable's row falls due inside them, at 10:00:02.
    // The old timetable rings at 08:00 only.
    const QDateTime due(m_wallClock.current().date(), QTime(10, 0, 2));
    bool newTimetableLoaded = false;
    weather.whileHeld = [&](int milliseconds) {
        newTimetableLoaded = appState().timetableBells == QStringList{QStringLiteral("下课")};
        passes(milliseconds);
    };
    const QString y = QStringLiteral("是");
    const QByteArray workbook = WorkbookBytes(
        m_dir.filePath(QStringLiteral("upload.xlsx")),
        {{QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"), QStringLiteral("周一"),
          QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"),
          QStringLiteral("周六"), QStringLiteral("周七")},
         {due.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("下课"), QStringLiteral("默认"), y, y, y, y,
          y, y, y}});
    ASSERT_FALSE(workbook.isEmpty());

    {
        RemoteClient client(ReplaceFileServer());
        ASSERT_TRUE(client.connected());
        client.send(workbook);
        client.socket().disconnectFromHost();
        ASSERT_TRUE(WaitUntil([&] { return m_handled.value(ReplaceFileServer()) > 0; }));
    }

    ASSERT_TRUE(WaitUntil([&] { return weather.answered() > 0; }, 30000)) << "no weather read";
    EXPECT_EQ(weather.requests(), 1);
    EXPECT_TRUE(newTimetableLoaded) << "the weather was read before the workbook was taken";
    EXPECT_EQ(appState().timetableRowCount, 1);

    ASSERT_TRUE(m_rang.isValid()) << "the row did not ring";
    EXPECT_GE(due.msecsTo(m_rang), 0);
    EXPECT_LT(due.msecsTo(m_rang), 1000) << "the row rang late";
    // Each ring switches the amplifier on ("B"); the board has all of it by
    // the time the first byte has come.
    QByteArray relay;
    EXPECT_TRUE(WaitUntil([&] {
        relay += relayBytes();
        return relay.contains('B');
    }));
    EXPECT_EQ(relay.count('B'), 1) << "the row rang other than once";
}
