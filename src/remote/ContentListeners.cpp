#include "remote/ContentListeners.h"

#include "editor/TimetableWorkbook.h"
#include "platform/SpeechEngine.h"
#include "platform/TcpServer.h"
#include "playback/Radio.h"
#include "remote/CommandChannel.h"
#include "remote/RemoteServer.h"
#include "state/AppState.h"
#include "state/Reload.h"

#include <QSaveFile>

#include <algorithm>

namespace {

std::function<bool(const QString &, QString *)> &WorkbookImporter()
{
    static std::function<bool(const QString &, QString *)> importer;
    return importer;
}

bool ImportWorkbook(const QString &path, QString *error)
{
    if (WorkbookImporter())
        return WorkbookImporter()(path, error);
    return ImportTimetableWorkbook(path, error);
}

// Written beside the old file and renamed over it: the timetable workbook on
// disk is always one whole upload, never a part of one.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString TimetableWorkbookPath()
{
    return appState().dataDir + QStringLiteral("/铃声.xls");
}

void SetWorkbookImporter(std::function<bool(const QString &, QString *)> importer)
{
    WorkbookImporter() = std::move(importer);
}

void OnSoundServerData()
{
    platform::TcpServer *server = SoundServer();
    if (!server || appState().ampHeldOn != 1)
        return;
    PlayMemorySound(server->takeData());
}

void OnReplaceFileServerData()
{
    platform::TcpServer *server = ReplaceFileServer();
    if (!server)
        return;
    const QByteArray bytes = server->takeData();
    const QString path = TimetableWorkbookPath();
    QString error;
    if (!WriteWholeFile(path, bytes, &error)) {
        ReportRemoteProblem(QStringLiteral("the received timetable workbook could not be written to %1: %2")
                                .arg(path, error));
        return;
    }
    if (!ImportWorkbook(path, &error)) {
        ReportRemoteProblem(QStringLiteral("the received timetable workbook %1 was not taken: %2; "
                                           "the timetable stays as it was")
                                .arg(path, error));
        return;
    }
    ReloadSystem();
}

void OnSpeechTextServerData()
{
    platform::TcpServer *server = SpeechTextServer();
    if (!server)
        return;
    appState().remoteSpeechText = RemoteMessageText(server->takeData());
}

void OnSpeechRepeatServerData()
{
    platform::TcpServer *server = SpeechRepeatServer();
    if (!server)
        return;
    const int count = std::min(RemoteCode(RemoteMessageText(server->takeData())), kMaxRemoteReadings);
    platform::SpeechEngine *engine = appState().speechEngine.get();
    if (!engine)
        return;
    // Readings already waiting count against the bound, so that counts sent
    // one after another keep the engine's queue bounded too.
    const qint64 room = kMaxRemoteReadings - engine->pendingReadings();
    engine->speak(appState().remoteSpeechText, std::min<qint64>(count, room));
}
