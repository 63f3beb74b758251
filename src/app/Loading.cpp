#include "app/Loading.h"

#include "app/Skins.h"
#include "platform/FileSearch.h"
#include "platform/NumberRule.h"
#include "platform/Pause.h"
#include "platform/ProcessList.h"
#include "playback/WeatherForecast.h"
#include "scheduler/RelayBoard.h"
#include "scheduler/TimetableState.h"
#include "state/AppState.h"
#include "state/BellKinds.h"
#include "state/Colours.h"
#include "state/MainWindow.h"
#include "state/Settings.h"
#include "state/TimetableDatabase.h"

#include <QDir>
#include <QIcon>

namespace {

const QString kExecutableName = QStringLiteral("vemra");

int NumberSetting(const char *key)
{
    return platform::ToNumber(ReadSetting(QString::fromUtf8(key)));
}

QString TextSetting(const char *key)
{
    return ReadSetting(QString::fromUtf8(key));
}

void ReadSettings()
{
    AppState &s = appState();
    s.relayPortNumber = NumberSetting("port");
    s.shutdownEnabled = TextSetting("关机状态");
    s.shutdownTime = TextSetting("关机时间");
    s.timeSyncTime = TextSetting("校对时间");
    ApplySkin(NumberSetting("skin"));
    s.timeSyncEnabled = TextSetting("是否校对时间");
    mainWindow().TitleLabel->setText(TextSetting("标题"));
    s.musicRandom = TextSetting("随机");
    s.ampLeadSeconds = NumberSetting("电源开提前时间");
    s.slotSeconds = NumberSetting("gua");
    s.stationIndex = NumberSetting("电台索引");
    s.weatherCity = TextSetting("天气预报城市");
    s.citySuffix = TextSetting("城市同音");
    s.musicIndex = NumberSetting("音乐位置");
    s.timetableRunning = NumberSetting("打铃状态");
}

} // namespace

QString BellListReplyText(const QStringList &bellNames)
{
    QString text = QStringLiteral("\r\n\r\n\r\n\r\n    以下是列出设计铃声时用的铃声名\r\n\r\n");
    for (const QString &name : bellNames)
        text += u'《' + name + u'》';
    return text;
}

void SingleInstanceGuard()
{
    int count = 0;
    for (const QString &name : platform::RunningExecutableNames()) {
        if (name == kExecutableName && ++count == 2)
            EndProgram();
    }
}

void OnMainWindowCreated()
{
    ApplySkin(3);
    appState().dataDir = QDir::currentPath();
    appState().musicIndex = 1;
    appState().lastRungRow = 1;
    appState().selectedRow = 1;
    LoadSystem();
}

namespace {

// Everything the load does but the weather forecast: the steps up to the
// start of the clocks, none of which waits.
void LoadEverythingButTheWeather()
{
    AppState &s = appState();
    MainWindow &w = mainWindow();

    SingleInstanceGuard();
    DrawWeekdayStatus();
    ReadSettings();
    SetRelayPortNumber(s.relayPortNumber);
    s.weatherUrl = WeatherPageAddress(s.weatherCity, s.citySuffix);
    LoadStationList();

    w.PlayButton->setVisible(false);
    w.PauseButton->setVisible(true);

    s.musicFiles = platform::FindFiles(s.dataDir + QStringLiteral("/音乐"), QStringLiteral("*"));
    s.bellNames = platform::FindFiles(s.dataDir + QStringLiteral("/铃声"), QStringLiteral("*.mp3"));

    LoadTimetable();

    for (QString &name : s.bellNames)
        name = name.section(u'.', 0, 0);
    s.bellNames += SpecialBellKinds();
    s.bellListText = BellListReplyText(s.bellNames);

    QueryRelayState();

    // The new objects are held before the old ones are let go.
    platform::MediaControlsHandle controls = w.MediaPlayer->controls();
    s.playerControls = std::move(controls);
    platform::MediaItemHandle media = w.MediaPlayer->currentMedia();
    s.currentMedia = std::move(media);

    s.tunedStation = s.stationIndex;

    w.TrayIcon->setIcon(QIcon(QStringLiteral(":/vemra.png")));
    w.TrayIcon->setToolTip(QStringLiteral("学校铃声系统"));

    w.DailyJobsTimer->setPeriod(500);
    if (s.timetableRunning == 1) {
        w.BellClockTimer->setPeriod(1000);
        w.TimetableStateLamp->setBackground(kLampOnColour);
    } else if (s.timetableRunning == 0) {
        w.BellClockTimer->setPeriod(0);
        w.TimetableStateLamp->setBackground(kLampOffColour);
    }
}

} // namespace

void LoadSystem()
{
    {
        // The load counts as a wait: a reload that a listener asks for while
        // it runs is run after it, not inside it.
        const platform::WaitScope loading;
        LoadEverythingButTheWeather();
    }
    // The weather page is read last, with both clocks running again: a
    // weather host that is slow or down holds this load for seconds, and its
    // waits serve the clocks like any other wait, so no row falls due
    // unrung meanwhile. A reload asked for meanwhile still waits for it.
    RefreshWeatherForecast();
}
