#include "platform/MemorySoundPlayer.h"

#include "platform/MpvAudio.h"

#include <QMutex>
#include <QMutexLocker>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// mpv reads the clip through a stream protocol of its own; each clip gets a
// new address, so that a late open of a replaced clip finds nothing.
const char kProtocol[] = "vemraclip";

// One opened stream over a copy of the clip's bytes (a shared, read-only
// copy: the player may replace its clip while mpv still reads this one).
struct ClipStream {
    QByteArray bytes;
    int64_t position = 0;
};

int64_t ReadClip(void *cookie, char *buffer, uint64_t size)
{
    auto *stream = static_cast<ClipStream *>(cookie);
    const int64_t left = stream->bytes.size() - stream->position;
    const int64_t count = std::min<int64_t>(left, static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX)));
    if (count <= 0)
        return 0;
    std::memcpy(buffer, stream->bytes.constData() + stream->position, static_cast<size_t>(count));
    stream->position += count;
    return count;
}

int64_t SeekClip(void *cookie, int64_t offset)
{
    auto *stream = static_cast<ClipStream *>(cookie);
    if (offset < 0 || offset > stream->bytes.size())
        return MPV_ERROR_GENERIC;
    stream->position = offset;
    return offset;
}

int64_t ClipSize(void *cookie)
{
    return static_cast<ClipStream *>(cookie)->bytes.size();
}

void CloseClip(void *cookie)
{
    delete static_cast<ClipStream *>(cookie);
}

} // namespace

struct MemorySoundPlayer::Clip {
    QMutex mutex;
    quint64 number = 0;
    QByteArray bytes;

    static int open(void *userData, char *uri, mpv_stream_cb_info *info)
    {
        auto *clip = static_cast<Clip *>(userData);
        const QByteArray address(uri);
        const QByteArray prefix = QByteArray(kProtocol) + "://";
        if (!address.startsWith(prefix))
            return MPV_ERROR_LOADING_FAILED;
        bool ok = false;
        const quint64 number = address.mid(prefix.size()).toULongLong(&ok);
        QMutexLocker lock(&clip->mutex);
        if (!ok || number != clip->number || clip->bytes.isEmpty())
            return MPV_ERROR_LOADING_FAILED;
        info->cookie = new ClipStream{clip->bytes, 0};
        info->read_fn = &ReadClip;
        info->seek_fn = &SeekClip;
        info->size_fn = &ClipSize;
        info->close_fn = &CloseClip;
        return 0;
    }
};

MemorySoundPlayer::MemorySoundPlayer(QObject *parent)
    : QObject(parent)
    , m_mpv(CreateAudioMpv("vemra-clip"))
    , m_clip(std::make_unique<Clip>())
{
    if (!m_mpv)
        return;
    // The bytes come from the network: a clip that is a playlist or refers
    // to other files must not make the player open them.
    mpv_set_property_string(m_mpv, "access-references", "no");
    mpv_set_property_string(m_mpv, "load-unsafe-playlists", "no");
    if (mpv_stream_cb_add_ro(m_mpv, kProtocol, m_clip.get(), &Clip::open) < 0) {
        qWarning("libmpv refused the in-memory sound stream: received clips will not play");
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    mpv_set_wakeup_callback(m_mpv, &MemorySoundPlayer::onWakeup, this);
}

MemorySoundPlayer::~MemorySoundPlayer()
{
    if (!m_mpv)
        return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    // Closes every stream before the clip they were opened from goes.
    mpv_terminate_destroy(m_mpv);
}

void MemorySoundPlayer::play(const QByteArray &bytes)
{
    stop();
    if (!m_mpv || bytes.isEmpty())
        return;
    quint64 number = 0;
    {
        QMutexLocker lock(&m_clip->mutex);
        number = ++m_clip->number;
        m_clip->bytes = bytes;
    }
    const QByteArray address = QByteArray(kProtocol) + "://" + QByteArray::number(number);
    m_entryId = LoadAudio(m_mpv, address);
}

void MemorySoundPlayer::stop()
{
    if (m_entryId != 0)
        StopMpv(m_mpv);
    m_entryId = 0;
    QMutexLocker lock(&m_clip->mutex);
    m_clip->bytes.clear();
}

double MemorySoundPlayer::position() const
{
    if (m_entryId == 0)
        return 0;
    return std::max(0.0, MpvDouble(m_mpv, "time-pos", 0));
}

void MemorySoundPlayer::onWakeup(void *self)
{
    auto *player = static_cast<MemorySoundPlayer *>(self);
    if (!player->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
}

void MemorySoundPlayer::drainEvents()
{
    m_drainPosted = false;
    if (!m_mpv)
        return;
    bool ended = false;
    for (;;) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id != MPV_EVENT_END_FILE || m_entryId == 0)
            continue;
        const auto *end = static_cast<const mpv_event_end_file *>(event->data);
        if (end->playlist_entry_id != m_entryId)
            continue; // a clip already replaced or stopped
        // Whatever the reason, the clip is over; a playlist that it expanded
        // to is not played on.
        StopMpv(m_mpv);
        m_entryId = 0;
        ended = true;
        QMutexLocker lock(&m_clip->mutex);
        m_clip->bytes.clear();
    }
    if (ended)
        emit finished();
}

} // namespace platform
