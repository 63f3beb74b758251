#include "platform/MpvAudio.h"

#include "platform/InstallSettings.h"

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
    mpv_set_option_string(mpv, "load-scripts", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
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

int64_t LoadAudio(mpv_handle *mpv, const QByteArray &url, double startSeconds)
{
    if (!mpv)
        return 0;
    // "start" is a global option: it must be set (or cleared) before every
    // load, or one seek into a stopped file would carry over to the next.
    const QByteArray start = startSeconds >= 0 ? QByteArray::number(startSeconds, 'f', 3)
                                               : QByteArrayLiteral("none");
    mpv_set_property_string(mpv, "start", start.constData());

    const char *args[] = {"loadfile", url.constData(), "replace", nullptr};
    mpv_node result;
    if (mpv_command_ret(mpv, args, &result) < 0)
        return 0;
    int64_t id = 0;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (std::strcmp(map->keys[i], "playlist_entry_id") == 0
                && map->values[i].format == MPV_FORMAT_INT64)
                id = map->values[i].u.int64;
        }
    }
    mpv_free_node_contents(&result);
    return id;
}

void SetMpvPaused(mpv_handle *mpv, bool paused)
{
    if (!mpv)
        return;
    int flag = paused ? 1 : 0;
    mpv_set_property(mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void StopMpv(mpv_handle *mpv)
{
    if (!mpv)
        return;
    const char *args[] = {"stop", nullptr};
    mpv_command(mpv, args);
}

double MpvDouble(mpv_handle *mpv, const char *name, double fallback)
{
    if (!mpv)
        return fallback;
    double value = 0;
    if (mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0)
        return fallback;
    return value;
}

} // namespace platform
