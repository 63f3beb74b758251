// A timetable sent over the network reloads the system, and the reload reads
// the weather page when no forecast is shown. A weather host that answers
// late must not hold the bell clock: a row of the new timetable that falls
// due meanwhile rings in its second, once.

#include "RemoteFixture.h"
#include "platform/InstallSettings.h"
#include "platform/WorkbookWriter.h"
#include "state/MainWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

namespace {

// A weather host that takes every connection and answers nothing until
// `silenceMs` have passed, then hangs up: the reachability test passes and
// the page read waits.
class SlowWeatherHost
{
public:
    explicit SlowWeatherHost(int silenceMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, silenceMs] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QTimer::singleShot(silenceMs, socket, [socket] {
                    socket->abort();
                    socket->deleteLater();
                });
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

QByteArray WorkbookBytes(const QString &path, const QList<QStringList> &rows)
{
    if (!platform::WriteWorkbook(path, rows, nullptr))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SlowWeatherReloadTest : public RemoteFixture
{
protected:
};

} // namespace

TEST_F(SlowWeatherReloadTest, ARowDueWhileTheReloadReadsTheWeatherRingsOnTimeOnce)
{
    SlowWeatherHost weather(3000);
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), weather.address());
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), QStringLiteral("http://") + weather.address());
    ASSERT_TRUE(m_window->WeatherLabel->text().isEmpty());

    // The new timetable's row falls due at the start of the second two to
    // three seconds ahead (not across midnight, where it would be another
    // day's); the old timetable rings at 08:00 only.
    ASSERT_TRUE(WaitUntil([] { return QTime::currentTime() < QTime(23, 59, 50); }, 15000));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime due = now.addMSecs(3000 - now.time().msec());
    const QString y = QStringLiteral("是");
    const QByteArray workbook = WorkbookBytes(
        m_dir.filePath(QStringLiteral("upload.xlsx")),
        {{QStringLiteral("时间"), QStringLiteral("铃声"), QStringLiteral("曲目"), QStringLiteral("周一"),
          QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"),
          QStringLiteral("周六"), QStringLiteral("周七")},
         {due.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("下课"), QStringLiteral("默认"), y, y, y, y,
          y, y, y}});
    ASSERT_FALSE(workbook.isEmpty());

    // The ring is watched from a timer of the test's own, which runs inside
    // whatever wait the program is in: the weather read holds the test's
    // own loop until it ends.
    const QString bell = bellPath(QStringLiteral("下课"));
    QDateTime rang;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (!rang.isValid() && m_window->MediaPlayer->URL() == bell)
            rang = QDateTime::currentDateTime();
    });
    watch.start(5);

    {
        RemoteClient client(ReplaceFileServer());
        ASSERT_TRUE(client.connected());
        client.send(workbook);
        client.socket().disconnectFromHost();
        ASSERT_TRUE(WaitUntil([&] { return m_handled.value(ReplaceFileServer()) > 0; }));
    }

    // The reload reads the weather for three seconds; the row falls due
    // inside that read.
    ASSERT_TRUE(WaitUntil([&] { return weather.connections() >= 1; }, 10000)) << "no weather read";
    ASSERT_TRUE(WaitUntil([&] { return QDateTime::currentDateTime() > due.addMSecs(1500); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return appState().timetableBells.value(0) == QStringLiteral("下课"); }, 10000))
        << "the workbook was not taken";
    EXPECT_EQ(appState().timetableRowCount, 1);
    watch.stop();

    ASSERT_TRUE(rang.isValid()) << "the row did not ring";
    EXPECT_GE(due.msecsTo(rang), 0);
    EXPECT_LT(due.msecsTo(rang), 1000) << "the row rang late";
    // Each ring switches the amplifier on ("B") first.
    EXPECT_EQ(relayBytes().count('B'), 1) << "the row rang other than once";
}
