#include "remote/ContentListeners.h"

#include "editor/TimetableWorkbook.h"
#include "platform/FileWrite.h"
#include "platform/SpeechEngine.h"
#include "platform/TcpServer.h"
#include "playback/Radio.h"
#include "remote/CommandChannel.h"
#include "remote/RemoteServer.h"
#include "state/AppState.h"
#include "state/Reload.h"

#include <QPointer>

#include <algorithm>

namespace {

std::function<bool(const QString &, QString *)> &WorkbookImporter()
{
    static std::function<bool(const QString &, QString *)> importer;
    return importer;
}

// The import of the last workbook received, while its reader reads it.
QPointer<TimetableWorkbookImport> &ImportInProgress()
{
    static QPointer<TimetableWorkbookImport> import;
    return import;
}

void ReportRefusedWorkbook(const QString &path, const QString &error)
{
    ReportRemoteProblem(QStringLiteral("the received timetable workbook %1 was not taken: %2; "
                                       "the timetable stays as it was")
                            .arg(path, error));
}

// Reads the workbook at `path` in the workbook reader and, once its rows are
// in the timetable, reloads. The handler does not wait for it: bells and
// listeners are served while the reader reads. A workbook that comes while
// the one before is still being read wins: the earlier reading is stopped
// and its rows never taken.
void ImportWorkbook(platform::TcpServer *server, const QString &path)
{
    if (ImportInProgress()) {
        delete ImportInProgress().data();
        ReportRemoteProblem(QStringLiteral("the timetable workbook still being read is dropped for the one "
                                           "just received"));
    }
    ImportInProgress() = new TimetableWorkbookImport(
        path,
        [path](bool imported, const QString &error) {
            ImportInProgress()->deleteLater();
            ImportInProgress().clear();
            if (!imported) {
                ReportRefusedWorkbook(path, error);
                return;
            }
            ReloadSystem();
        },
        server);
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
    // The timetable workbook on disk is always one whole upload, never a part
    // of one.
    if (!platform::WriteFileWhole(path, bytes, platform::FileRights::KeptElseUsual, &error)) {
        ReportRemoteProblem(QStringLiteral("the received timetable workbook could not be written to %1: %2")
                                .arg(path, error));
        return;
    }
    if (!WorkbookImporter()) {
        ImportWorkbook(server, path);
        return;
    }
    if (!WorkbookImporter()(path, &error)) {
        ReportRefusedWorkbook(path, error);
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
