#include "platform/MediaPlayer.h"

#include "platform/MpvAudio.h"
#include "platform/MpvRequests.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <mpv/client.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

namespace platform {

const QString MediaPlayer::kStatusStopped = QStringLiteral("已停止");
const QString MediaPlayer::kStatusReady = QStringLiteral("准备就绪");

namespace {

const QString kStatusPlaying = QStringLiteral("正在播放");
const QString kStatusPaused = QStringLiteral("已暂停");
const QString kStatusOpening = QStringLiteral("正在连接");

// The reply tag of the observed "time-pos".
constexpr uint64_t kTimePosTag = 1;
// mpv reports the position while playing at least every 50 ms.
constexpr double kLongestReportGap = 0.2;
// How far below a settled position (the start, a seek's target) a report may
// lie and still be taken as new: mpv reports an exact seek to 2 s as 1.99996.
constexpr double kStaleReportMargin = 0.05;

// The local file an address names, or "" for a network address. Anything
// without a "scheme://" prefix is a path; "file://" addresses are paths too.
QString LocalPathOf(const QString &url)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = scheme.match(url);
    if (!match.hasMatch())
        return url;
    if (match.captured(1).compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0)
        return QUrl(url).toLocalFile();
    return {};
}

} // namespace

MediaItem::MediaItem(QString url, double durationSeconds)
    : m_url(std::move(url))
    , m_duration(durationSeconds)
{
}

QString MediaItem::getItemInfo(const QString &attribute) const
{
    if (attribute != QStringLiteral("Duration"))
        return {};
    // Plain decimal text, never an exponent: callers read the whole seconds
    // with the number rule.
    QString text = QString::number(std::max(0.0, m_duration), 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

MediaControls::MediaControls(MediaPlayer *player)
    : m_player(player)
{
}

void MediaControls::play()
{
    if (m_player)
        m_player->play();
}

void MediaControls::stop()
{
    if (m_player)
        m_player->stop();
}

void MediaControls::pause()
{
    if (m_player)
        m_player->pause();
}

double MediaControls::currentPosition() const
{
    return m_player ? m_player->currentPosition() : 0;
}

void MediaControls::setCurrentPosition(double seconds)
{
    if (m_player)
        m_player->setCurrentPosition(seconds);
}

QString MediaControls::currentPositionString() const
{
    return m_player ? m_player->currentPositionString() : QStringLiteral("00:00");
}

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , m_mpv(CreateAudioMpv("vemra"))
    , m_requests(std::make_unique<MpvRequests>())
{
    if (!m_mpv)
        return;
    m_requests->setHandle(m_mpv);
    mpv_set_wakeup_callback(m_mpv, &MediaPlayer::onWakeup, this);
    mpv_observe_property(m_mpv, kTimePosTag, "time-pos", MPV_FORMAT_DOUBLE);
}

MediaPlayer::~MediaPlayer()
{
    if (!m_mpv)
        return;
    // Returns only once no wakeup callback runs any more.
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
}

void MediaPlayer::setURL(const QString &url)
{
    close();
    m_url = url;
}

void MediaPlayer::play()
{
    switch (m_state) {
    case State::Playing:
        return;
    case State::Paused:
        SetMpvPaused(*m_requests, false);
        m_state = State::Playing;
        m_positionAt = std::chrono::steady_clock::now();
        return;
    case State::Closed:
        if (!m_url.isEmpty()) // no address written yet: nothing to open
            load(-1);
        return;
    case State::Stopped:
        load(m_pendingSeek);
        return;
    }
}

void MediaPlayer::stop()
{
    if (m_state == State::Closed)
        return;
    unload();
    m_state = State::Stopped;
}

void MediaPlayer::pause()
{
    if (m_state != State::Playing)
        return;
    // Held where it is now; mpv's own report of where it paused follows.
    m_position = reportedPosition();
    m_positionAt = std::chrono::steady_clock::now();
    SetMpvPaused(*m_requests, true);
    m_state = State::Paused;
}

void MediaPlayer::close()
{
    if (m_state == State::Closed)
        return;
    unload();
    m_state = State::Closed;
    m_duration = 0;
    m_durationKnown = false;
}

QString MediaPlayer::status() const
{
    switch (m_state) {
    case State::Closed:
        return kStatusReady;
    case State::Stopped:
        return kStatusStopped;
    case State::Paused:
        return kStatusPaused;
    case State::Playing:
        // Playing once the file is loaded and mpv has told its length: a
        // caller that sees "正在播放" reads the length mpv gave, as with the
        // file itself, not a probe of a playlist address.
        return m_fileLoaded && m_lengthAnswered ? kStatusPlaying : kStatusOpening;
    }
    return kStatusReady;
}

double MediaPlayer::currentPosition() const
{
    switch (m_state) {
    case State::Closed:
        return 0;
    case State::Stopped:
        return std::max(0.0, m_pendingSeek);
    case State::Playing:
    case State::Paused:
        break;
    }
    if (m_seekTarget >= 0)
        return m_seekTarget;
    if (!m_fileLoaded || !m_positionKnown)
        return 0;
    // To the millisecond: mpv reports a seek to 1.5 s as 1.49996, which
    // would read as second 1 in whole seconds.
    return std::max(0.0, std::round(reportedPosition() * 1000) / 1000);
}

double MediaPlayer::reportedPosition() const
{
    if (m_state != State::Playing || !m_positionKnown)
        return m_position;
    // Not further than a little beyond the next report: where mpv's reports
    // stop (a stream that stalls), the position stops too.
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - m_positionAt;
    return m_position + std::clamp(since.count(), 0.0, kLongestReportGap);
}

void MediaPlayer::setCurrentPosition(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    seconds = std::max(0.0, seconds);
    switch (m_state) {
    case State::Closed:
        // Nothing is open: a later play starts from the beginning.
        return;
    case State::Stopped:
        // Taken up by the next play.
        m_pendingSeek = seconds;
        return;
    case State::Playing:
    case State::Paused:
        break;
    }
    m_seekTarget = seconds;
    if (!m_fileLoaded) {
        // Still opening: sought once mpv has loaded the file.
        m_pendingSeek = seconds;
        return;
    }
    seekTo(seconds);
}

void MediaPlayer::seekTo(double seconds)
{
    const quint64 seek = ++m_seek;
    m_seekAnswered = false;
    m_requests->command({"seek", QByteArray::number(seconds, 'f', 3), "absolute+exact"},
                        [this, seek](const mpv_event &reply) {
                            if (seek != m_seek)
                                return; // a later seek stands
                            m_seekAnswered = true;
                            if (reply.error < 0)
                                m_seekTarget = -1;
                        });
}

QString MediaPlayer::currentPositionString() const
{
    const int whole = static_cast<int>(currentPosition());
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

MediaControlsHandle MediaPlayer::controls()
{
    return std::make_shared<MediaControls>(this);
}

MediaItemHandle MediaPlayer::currentMedia()
{
    if (m_state == State::Closed)
        return {};
    return std::make_shared<MediaItem>(m_loadedUrl, knownDuration());
}

MediaItemHandle MediaPlayer::newMedia(const QString &url) const
{
    return std::make_shared<MediaItem>(url, ProbeDuration(url));
}

void MediaPlayer::onWakeup(void *self)
{
    // Called on one of mpv's threads: hand the work to the player's thread,
    // once for however many wakeups arrive before it runs.
    auto *player = static_cast<MediaPlayer *>(self);
    if (!player->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(player, [player] { player->drainEvents(); }, Qt::QueuedConnection);
}

void MediaPlayer::drainEvents()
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
    // Emitted after the queue is empty, so that a receiver that starts the
    // next item does not see stale events of this one. Each end is taken off
    // the count before it is reported: a receiver that waits in a nested
    // event loop (the pause after the next item starts) drains the events
    // again in there, and must not be told of the same end twice.
    while (m_endsToReport > 0) {
        --m_endsToReport;
        emit playbackEnded();
    }
}

void MediaPlayer::takeEvent(const mpv_event &event)
{
    if (m_requests->takeReply(event))
        return;
    FileEvent file;
    file.id = event.event_id;
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        if (event.reply_userdata == kTimePosTag && property->format == MPV_FORMAT_DOUBLE) {
            const double reported = *static_cast<const double *>(property->data);
            if (reported < m_staleBelow)
                return;
            m_staleBelow = -1;
            m_position = reported;
            m_positionAt = std::chrono::steady_clock::now();
        }
        return;
    }
    case MPV_EVENT_START_FILE:
        file.entryId = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        file.entryId = end->playlist_entry_id;
        file.reason = end->reason;
        file.insertId = end->playlist_insert_id;
        file.insertCount = end->playlist_insert_num_entries;
        break;
    }
    case MPV_EVENT_FILE_LOADED:
    case MPV_EVENT_PLAYBACK_RESTART:
        break;
    default:
        return;
    }
    if (m_entryPending) {
        // They may be of the file being loaded: kept until its id is known.
        m_earlyEvents.push_back(file);
        return;
    }
    handleEvent(file);
}

void MediaPlayer::takeEntryId(quint64 load, int64_t entryId)
{
    if (load != m_load)
        return; // stopped or replaced meanwhile: mpv has been asked to stop it
    m_entryPending = false;
    m_entryId = entryId;
    std::vector<FileEvent> early;
    early.swap(m_earlyEvents);
    if (entryId == 0) {
        // mpv refused the load: nothing plays.
        m_state = State::Stopped;
        m_durationKnown = true;
        m_seekTarget = -1;
        m_pendingSeek = -1;
        return;
    }
    for (const FileEvent &event : early)
        handleEvent(event);
}

void MediaPlayer::handleEvent(const FileEvent &event)
{
    switch (event.id) {
    case MPV_EVENT_START_FILE:
        m_startedId = event.entryId;
        return;
    case MPV_EVENT_FILE_LOADED: {
        // FILE_LOADED names no entry: it belongs to the latest START_FILE.
        if (m_entryId == 0 || m_startedId != m_entryId)
            return;
        m_fileLoaded = true;
        // A start position given with the load is for this file only, not for
        // further entries of a playlist address.
        m_requests->setString("start", "none");
        const quint64 load = m_load;
        m_lengthAnswered = false;
        m_requests->getDouble("duration", [this, load](const mpv_event &reply) {
            if (load != m_load)
                return;
            m_lengthAnswered = true;
            const auto *property = static_cast<const mpv_event_property *>(reply.data);
            if (reply.error < 0 || !property || property->format != MPV_FORMAT_DOUBLE)
                return; // the probe's length stands
            m_duration = *static_cast<const double *>(property->data);
            m_durationKnown = true;
        });
        if (m_pendingSeek >= 0) {
            seekTo(m_pendingSeek);
            m_pendingSeek = -1;
        }
        return;
    }
    case MPV_EVENT_PLAYBACK_RESTART: {
        // Playback goes on from a new position (the start, a seek): where, is
        // asked after it, as a position observed before may arrive later.
        if (!m_fileLoaded || !m_seekAnswered)
            return; // of the file's start while a seek is still on its way
        const quint64 load = m_load;
        const quint64 seek = m_seek;
        m_requests->getDouble("time-pos", [this, load, seek](const mpv_event &reply) {
            if (load != m_load || seek != m_seek)
                return;
            const auto *property = static_cast<const mpv_event_property *>(reply.data);
            if (reply.error >= 0 && property && property->format == MPV_FORMAT_DOUBLE) {
                m_position = *static_cast<const double *>(property->data);
                m_positionAt = std::chrono::steady_clock::now();
                // Playback goes on forward from here: a report of an earlier
                // position still on its way (taken while mpv was seeking)
                // is stale.
                m_staleBelow = m_position - kStaleReportMargin;
            }
            m_positionKnown = true;
            m_seekTarget = -1;
        });
        return;
    }
    case MPV_EVENT_END_FILE:
        break;
    default:
        return;
    }
    if (m_entryId == 0 || event.entryId != m_entryId)
        return; // a file that this player had already replaced or stopped
    if (event.reason == MPV_END_FILE_REASON_REDIRECT && event.insertId > 0) {
        // A playlist address (a radio station's .m3u or .pls): mpv goes on
        // with its entries, which stand for the address from now on.
        m_entryId = event.insertId;
        m_lastEntryId = event.insertId + std::max(1, event.insertCount) - 1;
        m_fileLoaded = false;
        m_positionKnown = false;
        m_staleBelow = -1;
        return;
    }
    if (m_entryId < m_lastEntryId
        && (event.reason == MPV_END_FILE_REASON_EOF || event.reason == MPV_END_FILE_REASON_ERROR)) {
        // mpv goes on with the playlist's next entry (its ids are
        // consecutive): a station's mirror after one that failed.
        ++m_entryId;
        m_fileLoaded = false;
        m_positionKnown = false;
        m_staleBelow = -1;
        m_seekTarget = -1;
        return;
    }
    // Ended by itself, failed to open, or stopped by mpv: stopped. mpv
    // must not go on with further entries of an expanded playlist.
    unload();
    m_state = State::Stopped;
    if (event.reason == MPV_END_FILE_REASON_ERROR) {
        // What could not be opened has no length, whatever a probe said.
        m_duration = 0;
        m_durationKnown = true;
    }
    if (event.reason == MPV_END_FILE_REASON_EOF || event.reason == MPV_END_FILE_REASON_ERROR)
        ++m_endsToReport;
}

void MediaPlayer::load(double startSeconds)
{
    m_loadedUrl = m_url;
    const quint64 load = ++m_load;
    m_fileLoaded = false;
    m_positionKnown = false;
    m_staleBelow = -1;
    m_duration = 0;
    m_durationKnown = false;
    m_pendingSeek = -1;
    m_seekTarget = startSeconds;
    m_seekAnswered = true; // a start position needs no seek
    m_entryId = 0;
    m_lastEntryId = 0;
    m_earlyEvents.clear();
    if (m_url.isEmpty() || !m_mpv) {
        // Nothing to open: nothing plays.
        m_entryPending = false;
        m_state = State::Stopped;
        m_durationKnown = true;
        m_seekTarget = -1;
        return;
    }
    m_entryPending = true;
    m_state = State::Playing;
    SetMpvPaused(*m_requests, false);
    LoadAudio(*m_requests, m_url.toUtf8(), startSeconds,
              [this, load](int64_t entryId) { takeEntryId(load, entryId); });
}

void MediaPlayer::unload()
{
    // A load whose reply has not come yet is stopped too: mpv takes the
    // requests in the order they were made.
    if (m_entryId != 0 || m_entryPending)
        StopMpv(*m_requests);
    ++m_load;
    m_entryPending = false;
    m_earlyEvents.clear();
    m_entryId = 0;
    m_lastEntryId = 0;
    m_fileLoaded = false;
    m_positionKnown = false;
    m_staleBelow = -1;
    m_pendingSeek = -1;
    m_seekTarget = -1;
}

double MediaPlayer::knownDuration()
{
    if (!m_durationKnown) {
        // Before mpv has loaded the file its length is not known there yet:
        // a local file is measured directly.
        m_duration = ProbeDuration(m_loadedUrl);
        m_durationKnown = true;
    }
    return m_duration;
}

double ProbeDuration(const QString &url)
{
    const QString path = LocalPathOf(url);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    // The "file:" prefix keeps libavformat from reading a "name:" at the
    // start of a path as a protocol.
    const QByteArray address = "file:" + QFile::encodeName(path);
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, address.constData(), nullptr, nullptr) < 0)
        return 0;
    double seconds = 0;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE
        && context->duration > 0)
        seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    avformat_close_input(&context);
    return seconds;
}

} // namespace platform
