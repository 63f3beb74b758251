#include "support/SystemFixture.h"

#include "app/SystemAssembly.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>

void SystemFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    qputenv("VEMRA_CONFIG", (m_dir.path() + QStringLiteral("/vemra.conf")).toUtf8());
    CreateAppState();
    appState().dataDir = m_dir.path() + QStringLiteral("/data");
    m_window = std::make_unique<MainWindow>();
    AssembleSystem(*m_window);
}

void SystemFixture::TearDown()
{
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
    file.write(platform::ToGbk(QStringLiteral("[week]\r\n") + lines.join(QStringLiteral("\r\n"))
                               + QStringLiteral("\r\n")));
}

void SystemFixture::keepLoadsOffline() const
{
    qputenv("VEMRA_RELAY_DEVICE", dataPath(QStringLiteral("no-relay-{n}")).toUtf8());
    qunsetenv("VEMRA_WEATHER_MAIN_HOST");
    qunsetenv("VEMRA_WEATHER_PAGE_HOST");
}
