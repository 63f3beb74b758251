#include "playback/WeatherForecast.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Gbk.h"
#include "platform/Http.h"
#include "platform/InstallSettings.h"
#include "platform/Pause.h"
#include "platform/Pinyin.h"
#include "state/AppState.h"
#include "state/MainWindow.h"

#include <QRegularExpression>

namespace {

const QString kPagePath = QStringLiteral("/index.php?c=code&id=11&icon=2&py=");

// The reachability test's limit, and the page read's: the fetch holds the
// handler that asked for it (a bell's tick among them), so a server that
// accepts the connection and then stalls must not hold it for long.
constexpr int kReachabilityLimitMs = 300;
constexpr int kPageReadLimitMs = 5000;
constexpr int kPauseAfterReadMs = 200;
constexpr quint16 kMainHostDefaultPort = 80;

QString Today()
{
    return platform::FormatDateTime(platform::Clock::now(), "%y-%m-%d");
}

// All non-overlapping matches of pattern in bytes, in order. The pattern is
// written over byte values (\x{b0} is the byte 0xB0): the bytes are read as
// Latin-1, which maps every byte to the character of the same value, so the
// match offsets are byte offsets.
QList<QByteArray> ByteMatches(const QByteArray &bytes, const QRegularExpression &pattern)
{
    QList<QByteArray> matches;
    const QString text = QString::fromLatin1(bytes);
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        matches.append(bytes.mid(match.capturedStart(), match.capturedLength()));
    }
    return matches;
}

QString WeatherForecastText(const QString &city, const QList<QByteArray> &words,
                            const QList<QByteArray> &temperatures)
{
    const auto word = [&](int i) { return platform::FromGbk(words.value(i - 1)); };
    const auto temperature = [&](int i) { return platform::FromGbk(temperatures.value(i - 1)); };
    return city + QStringLiteral("  今天：") + word(5) + u' ' + temperature(2) + u'～' + temperature(1)
           + u' ' + word(8) + QStringLiteral("   明天：") + word(11) + u' ' + temperature(4) + u'～'
           + temperature(3) + u' ' + word(14);
}

} // namespace

QList<QByteArray> WeatherWordMatches(const QByteArray &page)
{
    static const QRegularExpression pattern(QStringLiteral("[\\x{b0}-\\x{f7}][\\x{a0}-\\x{fe}]*"));
    return ByteMatches(page, pattern);
}

QList<QByteArray> WeatherTemperatureMatches(const QByteArray &page)
{
    // "-{0,1}\d{1,2}℃" with ℃ as its GBK bytes A1 E6; ASCII digits only.
    static const QRegularExpression pattern(QStringLiteral("-{0,1}[0-9]{1,2}\\x{a1}\\x{e6}"));
    return ByteMatches(page, pattern);
}

QString WeatherPageAddress(const QString &city, const QString &suffix)
{
    QString host = platform::InstallSetting(QStringLiteral("weather_page_host")).trimmed();
    if (!host.isEmpty() && !host.contains(QStringLiteral("://")))
        host.prepend(QStringLiteral("http://"));
    while (host.endsWith(u'/'))
        host.chop(1);

    return host + kPagePath + platform::NamePinyin(city) + suffix;
}

QString WeatherAnnouncement(const QString &forecast)
{
    return QStringLiteral("下面 澄川铃声系统为你播报天气预报:") + forecast + QStringLiteral("  天气预报播报完毕");
}

void RefreshWeatherForecast()
{
    AppState &state = appState();
    if (!mainWindow().WeatherLabel->text().isEmpty() && state.weatherFetchDate == Today())
        return;
    state.weatherFetchDate = Today();

    const platform::HostAndPort mainHost =
        platform::SplitHostPort(platform::InstallSetting(QStringLiteral("weather_main_host")), kMainHostDefaultPort);
    if (mainHost.host.isEmpty())
        return;
    const QString address = platform::ResolveHostAddress(mainHost.host);
    if (address.isEmpty() || platform::ReachabilityTest(address, mainHost.port, kReachabilityLimitMs) == -1)
        return;

    const QByteArray page = platform::ReadHttpPage(state.weatherUrl, kPageReadLimitMs);
    platform::Pause(kPauseAfterReadMs);
    if (page.isEmpty())
        return;

    const QList<QByteArray> words = WeatherWordMatches(page);
    const QList<QByteArray> temperatures = WeatherTemperatureMatches(page);
    // A page of another layout (an error page, a city the service does not
    // know) lacks the pieces: keep the forecast that is shown.
    if (words.size() < 14 || temperatures.size() < 4)
        return;
    mainWindow().WeatherLabel->setText(WeatherForecastText(state.weatherCity, words, temperatures));
}

void SpeakWeatherForecast()
{
    RefreshWeatherForecast();
    const QString forecast = mainWindow().WeatherLabel->text();
    if (forecast.isEmpty() || !appState().speechEngine)
        return;
    appState().speechEngine->speak(WeatherAnnouncement(forecast));
}
