/*
 * Handles one message on the command listener: OnCommandServerData takes the received bytes, reads
 * them up to the first zero byte as GBK, and offers the same text three ways in turn. First it is
 * read as a number for RunCode, then compared with "警报" for the alarm, then looked up as a bell
 * name. Replies go back GBK-encoded to the current client of CommandServer. Playback, relay,
 * timetable and speech work is done by calls into other modules; this code only picks which ones
 * run and in what order.
 */
#include "remote/CommandChannel.h"

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/NumberRule.h"
#include "platform/SystemPower.h"
#include "platform/TcpServer.h"
#include "playback/MusicList.h"
#include "playback/PlayerControl.h"
#include "playback/Radio.h"
#include "playback/WeatherForecast.h"
#include "remote/RemoteServer.h"
#include "scheduler/RelayBoard.h"
#include "scheduler/TimetableState.h"
#include "state/AppState.h"
#include "state/BellKinds.h"
#include "state/DataPaths.h"
#include "state/MainWindow.h"

namespace {

const QString kBellMode = QStringLiteral("铃声");
const QString kAlarm = QStringLiteral("警报");
// The bell-name reply is split at 698 characters. For example, a 1000-character list goes out as
// 698 characters and then 302.
constexpr int kReplyPartLength = 699;
constexpr int kWeatherAutoOffSeconds = 25;

// Nothing is sent when CommandServer is gone.
void Reply(const QString &text)
{
    if (platform::TcpServer *server = CommandServer())
        server->sendToCurrentClient(platform::ToGbk(text));
}

// The remote start of a sound: the player's address, a media item of its
// own for the length, the progress timer and play, with no wait.
void StartRemoteSound(const QString &path)
{
    AppState &s = appState();
    MainWindow &w = mainWindow();
    SetPlayerAddress(path);
    platform::MediaItemHandle item = w.MediaPlayer->newMedia(path);
    // The item is stored in AppState.currentMedia before SetSeekBarMaximumFromItem runs.
    s.currentMedia = std::move(item);
    SetSeekBarMaximumFromItem();
    StartProgressTimer();
}

void RunCode(int code)
{
    AppState &s = appState();
    switch (code) {
    // Code 1 switches the relay on, queries it and marks the amplifier held on before replying. So
    // the status reply already shows 1 after the colon, for example "0:1" while the timetable is
    // stopped.
    case 1:
        SendRelayOn();
        QueryRelayState();
        s.ampHeldOn = 1;
        Reply(StatusReplyText());
        break;
    case 2:
        // The held-on flag is cleared before the relay goes off. All playback stops after the
        // relay query.
        s.ampHeldOn = 0;
        SendRelayOff();
        QueryRelayState();
        StopAllPlayback();
        break;
    case 3:
        PlayAnthem();
        break;
    case 5:
        PlayCurrentTrack();
        break;
    case 4:
        StopAllPlayback();
        break;
    case 6:
        Reply(s.bellListText);
        break;
    case 7:
        platform::SystemShutdownRequest(platform::ShutdownKind::PowerOff, true);
        break;
    case 8:
        platform::SystemShutdownRequest(platform::ShutdownKind::Restart, true);
        break;
    case 9:
        StartTimetable();
        break;
    case 12:
        StopTimetable();
        break;
    case 11:
        Reply(StatusReplyText());
        break;
    case 13:
        PlayPreviousTrack();
        break;
    case 14:
        PlayNextTrack();
        break;
    case 15:
        StartRadio();
        break;
    case 16:
        TuneNextStation();
        break;
    case 17:
        // Code 17 makes two sends, built from the bell-name list text.
        for (const QString &part : BellNameListReplyParts(BellNameListText(s.bellNames)))
            Reply(part);
        break;
    // Code 0 (a text that is no number, such as a bell name) and code 10 do nothing here. That
    // lets the same message go on to the alarm and bell checks.
    default:
        break;
    }
}

void PlayAlarm()
{
    AppState &s = appState();
    // The alarm is started as a bell: any playback is stopped first and the label shows "警报".
    s.playMode = kBellMode;
    StopAllPlayback();
    StartRemoteSound(AlarmSoundPath());
    mainWindow().NowPlayingLabel->setText(kAlarm);
    PlayThroughControls();
}

// A bell name comes from a peer: it may only ever name a file of the bell
// folder, whatever the folder happens to hold.
bool SafeBellName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QStringLiteral(".."));
}

void RingNamedBell(const QString &text)
{
    AppState &s = appState();
    // The name is taken only if it passes the path check and is in AppState.bellNames.
    if (!SafeBellName(text) || !s.bellNames.contains(text))
        return;
    s.playMode = kBellMode;
    s.playPath = BellSoundPath(text);
    mainWindow().NowPlayingLabel->setText(text);
    StopAllPlayback();
    StartRemoteSound(s.playPath);
    PlayThroughControls();
    // For the weather bell, its sound is started and then stopped at once. An auto-off time 25
    // seconds ahead is set, and the forecast is spoken instead.
    if (text == kWeather) {
        StopAllPlayback();
        s.autoOffTime = platform::Clock::now().addSecs(kWeatherAutoOffSeconds);
        SpeakWeatherForecast();
    }
}

} // namespace

QString RemoteMessageText(const QByteArray &message)
{
    const qsizetype end = message.indexOf('\0');
    return platform::FromGbk(end < 0 ? message : message.left(end));
}

int RemoteCode(const QString &text)
{
    return platform::ToNumber(text);
}

QString StatusReplyText()
{
    const AppState &s = appState();
    return QString::number(s.timetableRunning) + u':' + QString::number(s.ampHeldOn);
}

QString BellNameListText(const QStringList &bellNames)
{
    QString text;
    // The signed bound skips the last three names. With 10 names, indices 0 to 6 are written; with
    // three or fewer names the text is just "警报*".
    for (qsizetype i = 0; i < bellNames.size() - 3; ++i)
        text += bellNames[i] + u'*';
    return text + kAlarm + u'*';
}

QStringList BellNameListReplyParts(const QString &text)
{
    return {text.left(kReplyPartLength - 1), text.mid(kReplyPartLength - 1, kReplyPartLength)};
}

void OnCommandServerData()
{
    platform::TcpServer *server = CommandServer();
    if (!server)
        return;
    // Every message goes through all three checks below in this order, so one text could both run
    // a code and ring a bell.
    const QString text = RemoteMessageText(server->takeData());
    RunCode(RemoteCode(text));
    if (text == kAlarm)
        PlayAlarm();
    RingNamedBell(text);
}
