#include "platform/MemorySoundPlayer.h"

#include "platform/MpvAudio.h"
#include "platform/MpvRequests.h"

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

// The reply tag of the observed "time-pos".
constexpr uint64_t kTimePosTag = 1;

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
    , m_requests(std::make_unique<MpvRequests>())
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
    m_requests->setHandle(m_mpv);
    mpv_set_wakeup_callback(m_mpv, &MemorySoundPlayer::onWakeup, this);
    mpv_observe_property(m_mpv, kTimePosTag, "time-pos", MPV_FORMAT_DOUBLE);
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
    const quint64 load = m_entry.loadAsked();
    LoadAudio(*m_requests, address, -1, [this, load](int64_t entryId) {
        if (m_entry.takeId(load, entryId))
            end(); // refused by mpv, or over already
    });
}

void MemorySoundPlayer::stop()
{
    // A clip whose load mpv has not answered yet is stopped too: mpv takes
    // the requests in the order they were made.
    if (m_entry.playing())
        StopMpv(*m_requests);
    m_entry.forget();
    m_position = 0;
    QMutexLocker lock(&m_clip->mutex);
    m_clip->bytes.clear();
}

double MemorySoundPlayer::position() const
{
    return m_entry.playing() ? std::max(0.0, m_position) : 0;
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
    for (;;) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        takeEvent(*event);
    }
    if (m_ended) {
        m_ended = false;
        emit finished();
    }
}

void MemorySoundPlayer::takeEvent(const mpv_event &event)
{
    if (m_requests->takeReply(event))
        return;
    if (event.event_id == MPV_EVENT_PROPERTY_CHANGE) {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        if (event.reply_userdata == kTimePosTag && property->format == MPV_FORMAT_DOUBLE && m_entry.playing())
            m_position = *static_cast<const double *>(property->data);
        return;
    }
    if (event.event_id != MPV_EVENT_END_FILE)
        return;
    const int64_t id = static_cast<const mpv_event_end_file *>(event.data)->playlist_entry_id;
    if (m_entry.endedBy(id))
        end();
}

void MemorySoundPlayer::end()
{
    // Whatever the reason, the clip is over; a playlist that it expanded to
    // is not played on.
    StopMpv(*m_requests);
    m_entry.forget();
    m_position = 0;
    m_ended = true;
    QMutexLocker lock(&m_clip->mutex);
    m_clip->bytes.clear();
}

} // namespace platform
