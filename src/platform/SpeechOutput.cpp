#include "platform/SpeechOutput.h"

#include "platform/MpvAudio.h"
#include "platform/MpvRequests.h"

#include <QMetaObject>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr const char *kProtocol = "vemra-speech";
// The reply tag of the observed "time-pos".
constexpr uint64_t kTimePosTag = 1;

// One opened stream: its own reference to the bytes, so that a later play
// can replace the store's bytes while mpv still reads these.
struct SpeechStream {
    std::shared_ptr<const QByteArray> bytes;
    int64_t position = 0;
};

int64_t ReadStream(void *cookie, char *buffer, uint64_t size)
{
    auto *stream = static_cast<SpeechStream *>(cookie);
    const int64_t left = stream->bytes->size() - stream->position;
    const auto count = int64_t(std::min<uint64_t>(size, uint64_t(std::max<int64_t>(left, 0))));
    std::memcpy(buffer, stream->bytes->constData() + stream->position, size_t(count));
    stream->position += count;
    return count;
}

int64_t SeekStream(void *cookie, int64_t offset)
{
    auto *stream = static_cast<SpeechStream *>(cookie);
    if (offset < 0 || offset > stream->bytes->size())
        return MPV_ERROR_GENERIC;
    stream->position = offset;
    return offset;
}

int64_t StreamSize(void *cookie)
{
    return static_cast<SpeechStream *>(cookie)->bytes->size();
}

void CloseStream(void *cookie)
{
    delete static_cast<SpeechStream *>(cookie);
}

} // namespace

// The bytes of the latest play, reached by mpv's threads through the
// protocol's open callback.
struct SpeechStreamStore {
    std::mutex mutex;
    QByteArray uri;
    std::shared_ptr<const QByteArray> bytes;
};

namespace {

int OpenStream(void *userData, char *uri, mpv_stream_cb_info *info)
{
    auto *store = static_cast<SpeechStreamStore *>(userData);
    std::lock_guard lock(store->mutex);
    if (!store->bytes || store->uri != uri)
        return MPV_ERROR_LOADING_FAILED; // an older play's address
    info->cookie = new SpeechStream{store->bytes, 0};
    info->read_fn = ReadStream;
    info->seek_fn = SeekStream;
    info->size_fn = StreamSize;
    info->close_fn = CloseStream;
    info->cancel_fn = nullptr;
    return 0;
}

} // namespace

SpeechOutput::SpeechOutput(QObject *parent)
    : QObject(parent)
    , m_requests(std::make_unique<MpvRequests>())
{
}

SpeechOutput::~SpeechOutput()
{
    release();
}

bool SpeechOutput::open()
{
    if (m_mpv)
        return true;
    mpv_handle *mpv = CreateAudioMpv("vemra-speech");
    if (!mpv)
        return false;
    auto store = std::make_unique<SpeechStreamStore>();
    if (mpv_stream_cb_add_ro(mpv, kProtocol, store.get(), OpenStream) < 0) {
        mpv_terminate_destroy(mpv);
        return false;
    }
    m_mpv = mpv;
    m_store = std::move(store);
    m_requests->setHandle(m_mpv);
    // Called on mpv's threads: the events are read on this object's thread.
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<SpeechOutput *>(self), &SpeechOutput::drainEvents,
                                      Qt::QueuedConnection);
        },
        this);
    mpv_observe_property(m_mpv, kTimePosTag, "time-pos", MPV_FORMAT_DOUBLE);
    return true;
}

bool SpeechOutput::play(const QByteArray &wav)
{
    if (!open())
        return false;
    // A new address for every play, so that a late open of a replaced text
    // finds nothing.
    const QByteArray uri = QByteArray(kProtocol) + "://" + QByteArray::number(++m_serial);
    {
        std::lock_guard lock(m_store->mutex);
        m_store->uri = uri;
        m_store->bytes = std::make_shared<const QByteArray>(wav);
    }
    const quint64 load = m_entry.loadAsked();
    LoadAudio(*m_requests, uri, -1, [this, load](int64_t entryId) {
        if (m_entry.takeId(load, entryId))
            end(); // refused by mpv, or over already
    });
    return true;
}

void SpeechOutput::stop()
{
    const bool playing = m_entry.playing();
    m_entry.forget();
    if (!m_mpv)
        return;
    // A play whose load mpv has not answered yet is stopped too: mpv takes
    // the requests in the order they were made.
    if (playing)
        StopMpv(*m_requests);
    std::lock_guard lock(m_store->mutex);
    m_store->bytes.reset();
}

void SpeechOutput::release()
{
    m_entry.forget();
    if (!m_mpv)
        return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv); // closes every stream before it returns
    m_mpv = nullptr;
    m_requests->setHandle(nullptr);
    m_store.reset();
    m_position = 0;
}

void SpeechOutput::drainEvents()
{
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        takeEvent(*event);
        if (m_ended) {
            // Its receivers may play again, stop or release the handle.
            m_ended = false;
            emit finished();
        }
    }
}

void SpeechOutput::takeEvent(const mpv_event &event)
{
    if (m_requests->takeReply(event))
        return;
    if (event.event_id == MPV_EVENT_PROPERTY_CHANGE) {
        // No position (MPV_FORMAT_NONE) once mpv has nothing loaded.
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        if (event.reply_userdata == kTimePosTag)
            m_position = property->format == MPV_FORMAT_DOUBLE
                             ? std::max(0.0, *static_cast<const double *>(property->data))
                             : 0;
        return;
    }
    if (event.event_id != MPV_EVENT_END_FILE)
        return;
    const int64_t id = static_cast<const mpv_event_end_file *>(event.data)->playlist_entry_id;
    if (m_entry.endedBy(id))
        end();
}

void SpeechOutput::end()
{
    m_entry.forget();
    m_ended = true;
}

} // namespace platform
