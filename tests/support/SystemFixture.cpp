/*
 * Sets each test up with a temporary directory holding a data folder, a new application state
 * pointing at it, and a main window assembled into the full system; TearDown destroys the window
 * before releasing the state. The helpers build paths under the data folder and write the files
 * and installation settings a test loads from.
 */
#include "support/SystemFixture.h"

#include "app/SystemAssembly.h"
#include "platform/Gbk.h"
#include "platform/InstallSettings.h"

#include <QDir>
#include <QFile>

void SystemFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    CreateAppState();
    // The data folder is set on the state before the window is built and the system assembled, so
    // both see it from the start.
    appState().dataDir = m_dir.path() + QStringLiteral("/data");
    m_window = std::make_unique<MainWindow>();
    AssembleSystem(*m_window);
}

void SystemFixture::TearDown()
{
    // The window goes first, while the state it was built with still exists.
    m_window.reset();
    ReleaseAppState();
}

QString SystemFixture::dataPath(const QString &relative) const
{
    return appState().dataDir + u'/' + relative;
}

QString SystemFixture::bellPath(const QString &name) const
{
    return dataPath(QStringLiteral("铃声/") + name + QStringLiteral(".mp3"));
}

void SystemFixture::writeSettings(const QStringList &lines) const
{
    QFile file(dataPath(QStringLiteral("week.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written in GBK with CRLF line ends and the section header first: {"a=1"} gives
    // "[week]\r\na=1\r\n".
    file.write(platform::ToGbk(QStringLiteral("[week]\r\n") + lines.join(QStringLiteral("\r\n"))
                               + QStringLiteral("\r\n")));
}

void SystemFixture::keepLoadsOffline() const
{
    // The pattern names a device in the data folder that is never made, so no relay board is
    // found; empty weather hosts leave the weather service unasked.
    platform::WriteInstallSetting(QStringLiteral("relay_device"), dataPath(QStringLiteral("no-relay-{n}")));
    platform::WriteInstallSetting(QStringLiteral("weather_main_host"), QString());
    platform::WriteInstallSetting(QStringLiteral("weather_page_host"), QString());
}
