#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

struct mpv_handle;
struct mpv_event;

namespace platform {

// A media item as the player hands it out: its address and its length. An
// empty std::shared_ptr is the empty item ("the player gave none").
class MediaItem
{
public:
    MediaItem(QString url, double durationSeconds);

    QString url() const { return m_url; }
    // "Duration": the length in seconds as decimal text, a fraction allowed;
    // any other attribute reads as "".
    QString getItemInfo(const QString &attribute) const;

private:
    QString m_url;
    double m_duration;
};

using MediaItemHandle = std::shared_ptr<MediaItem>;

class MediaPlayer;
class MpvRequests;

// The player's controls object: play, stop, pause and the position. It refers
// to its player and does nothing once the player is gone.
class MediaControls
{
public:
    explicit MediaControls(MediaPlayer *player);

    void play();
    void stop();
    void pause();
    double currentPosition() const;
    void setCurrentPosition(double seconds);
    QString currentPositionString() const;

private:
    QPointer<MediaPlayer> m_player;
};

using MediaControlsHandle = std::shared_ptr<MediaControls>;

// The one media player of the main window, audio only, over libmpv. Audio
// goes to the output named by the installation setting "audio_output".
// Nothing here waits for the network or for mpv's core: an address is opened
// on mpv's own threads, every request to mpv is answered later, and mpv's
// replies and events are taken up on this object's thread through its event
// loop. What cannot be opened plays nothing and leaves the player
// stopped ("已停止"), with a current media item of length 0.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    static const QString kStatusStopped; // "已停止"
    static const QString kStatusReady;   // "准备就绪"

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // Replaces whatever was loaded or playing; the next play plays it.
    void setURL(const QString &url);
    QString URL() const { return m_url; }

    // Plays from the start, resumes after pause, and after a stop or the end
    // starts from a position written meanwhile.
    void play();
    void stop();
    void pause();
    // Closes the media; a later play opens the address last written again.
    void close();

    // "准备就绪" while nothing is open, "已停止" once playback has stopped
    // (also by reaching the end), otherwise "正在连接", "正在播放" or "已暂停".
    QString status() const;

    // Seconds; writing moves playback there (taken up by the next play when
    // stopped, ignored while nothing is open).
    double currentPosition() const;
    void setCurrentPosition(double seconds);
    // "MM:SS", two digits each.
    QString currentPositionString() const;

    MediaControlsHandle controls();
    // The item now loaded (empty while nothing is open). Its length comes
    // from mpv once the file is loaded, from a probe of the file before.
    MediaItemHandle currentMedia();
    // A media item for an address, not loaded into the player.
    MediaItemHandle newMedia(const QString &url) const;

signals:
    // Playback reached the end of the media or the media failed to open (not
    // emitted for stop, close or a new address).
    void playbackEnded();

private:
    // Closed: nothing open ("准备就绪"). Stopped: stopped by stop, by the
    // end of the media or by a failure to open it ("已停止"). Playing also
    // covers the moments while the media is still being opened.
    enum class State { Closed, Playing, Paused, Stopped };

    // What the player keeps of a file event of mpv (whose own data lasts
    // only until the next event is read).
    struct FileEvent {
        int id = 0;           // mpv_event_id
        int64_t entryId = 0;  // START_FILE, END_FILE
        int reason = 0;       // END_FILE
        int64_t insertId = 0; // END_FILE of a playlist address
        int insertCount = 0;
    };

    static void onWakeup(void *self);
    void drainEvents();
    void takeEvent(const mpv_event &event);
    // Applies one file event to the media that is open.
    void handleEvent(const FileEvent &event);
    void takeEntryId(quint64 load, int64_t entryId);
    void seekTo(double seconds);
    void load(double startSeconds);
    void unload();
    double knownDuration();
    // The position mpv reported last, moved on by the time since while
    // playing (mpv reports it a few times a second).
    double reportedPosition() const;

    mpv_handle *m_mpv = nullptr;
    std::unique_ptr<MpvRequests> m_requests;
    std::atomic_bool m_drainPosted = false;
    QString m_url;       // the address last written
    QString m_loadedUrl; // the address of the media opened last
    State m_state = State::Closed;
    quint64 m_load = 0;          // counts loads and unloads: replies to an older one are late
    bool m_entryPending = false; // the load's entry id is still to come with mpv's reply
    std::vector<FileEvent> m_earlyEvents; // events read while the entry id was still to come
    int64_t m_entryId = 0;   // mpv's playlist entry of the media now open, 0 none
    int64_t m_lastEntryId = 0; // the last entry of an expanded playlist address
    int64_t m_startedId = 0; // the entry of mpv's latest START_FILE
    bool m_fileLoaded = false;
    bool m_lengthAnswered = false; // mpv has answered the length asked at the file's load
    int m_endsToReport = 0;
    double m_duration = 0;
    bool m_durationKnown = false;
    double m_pendingSeek = -1; // a position written while nothing plays
    double m_seekTarget = -1;  // a start or seek position that mpv has not reached yet
    quint64 m_seek = 0;        // counts seeks: replies to an older one are late
    bool m_seekAnswered = true; // mpv has taken up the latest seek
    bool m_positionKnown = false; // m_position is of the media now open
    double m_staleBelow = -1; // observed positions below this are older than the last settled one
    double m_position = 0;        // seconds, as mpv reported them last
    std::chrono::steady_clock::time_point m_positionAt;
};

// The length of a local media file in seconds without playing it, 0 when it
// cannot be read; addresses with a network scheme are not probed.
double ProbeDuration(const QString &url);

} // namespace platform
