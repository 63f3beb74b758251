#include "platform/MpvAudio.h"

#include "platform/InstallSettings.h"
#include "platform/MpvRequests.h"

#include <QtGlobal>

#include <mpv/client.h>

#include <clocale>
#include <cstring>

namespace platform {

mpv_handle *CreateAudioMpv(const char *clientName)
{
    // libmpv refuses to start under a numeric locale other than "C", and
    // QApplication sets LC_NUMERIC from the environment. Qt formats numbers
    // through its own QLocale, so putting the C library back costs nothing.
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (!numeric || std::strcmp(numeric, "C") != 0)
        std::setlocale(LC_NUMERIC, "C");

    mpv_handle *mpv = mpv_create();
    if (!mpv) {
        qWarning("libmpv could not be started: no sound will be played");
        return nullptr;
    }
    mpv_set_option_string(mpv, "terminal", "no");
    mpv_set_option_string(mpv, "config", "no");
    // No built-in script either: each starts a Lua thread of its own, which
    // a player of local files and streams has no use for. Newer libmpv
    // versions bring more of them (and rename the console's option); a
    // version that does not know an option refuses it, and nothing changes.
    mpv_set_option_string(mpv, "load-scripts", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
    for (const char *script : {"load-stats-overlay", "load-osd-console", "load-console", "load-auto-profiles",
                               "load-select", "load-positioning", "load-commands", "load-context-menu"})
        mpv_set_option_string(mpv, script, "no");
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "vid", "no");
    mpv_set_option_string(mpv, "idle", "yes");
    mpv_set_option_string(mpv, "audio-client-name", clientName);

    const QString output = InstallSetting(QStringLiteral("audio_output")).trimmed();
    if (!output.isEmpty() && output != QStringLiteral("auto"))
        mpv_set_option_string(mpv, "ao", output.toUtf8().constData());

    if (mpv_initialize(mpv) < 0) {
        qWarning("libmpv could not be initialised (audio output \"%s\"): no sound will be played",
                 qUtf8Printable(output));
        mpv_terminate_destroy(mpv);
        return nullptr;
    }
    return mpv;
}

void LoadAudio(MpvRequests &requests, const QByteArray &url, double startSeconds,
               std::function<void(int64_t entryId)> onEntry)
{
    // "start" is a global option: it must be set (or cleared) before every
    // load, or one seek into a stopped file would carry over to the next.
    // The requests run in the order made, so the load finds it set.
    const QByteArray start = startSeconds >= 0 ? QByteArray::number(startSeconds, 'f', 3)
                                               : QByteArrayLiteral("none");
    requests.setString("start", start);
    requests.command({"loadfile", url, "replace"}, [onEntry = std::move(onEntry)](const mpv_event &reply) {
        int64_t id = 0;
        const auto *command = static_cast<const mpv_event_command *>(reply.data);
        if (reply.error >= 0 && command && command->result.format == MPV_FORMAT_NODE_MAP) {
            const mpv_node_list *map = command->result.u.list;
            for (int i = 0; i < map->num; ++i) {
                if (std::strcmp(map->keys[i], "playlist_entry_id") == 0
                    && map->values[i].format == MPV_FORMAT_INT64)
                    id = map->values[i].u.int64;
            }
        }
        onEntry(id);
    });
}

void SetMpvPaused(MpvRequests &requests, bool paused)
{
    requests.setString("pause", paused ? QByteArrayLiteral("yes") : QByteArrayLiteral("no"));
}

void StopMpv(MpvRequests &requests)
{
    requests.command({"stop"});
}

} // namespace platform
