#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

struct mpv_handle;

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

    void play();
    void stop();
    void pause();
    // Closes the media; a later play opens the address last written again.
    void close();

    QString status() const;

    double currentPosition() const;
    void setCurrentPosition(double seconds);
    QString currentPositionString() const;

    MediaControlsHandle controls();
    MediaItemHandle currentMedia();
    // A media item for an address, not loaded into the player.
    MediaItemHandle newMedia(const QString &url) const;

signals:
    // Playback reached the end of the media or the media failed to open.
    void playbackEnded();

private:
    enum class State { Closed, Opening, Playing, Paused, Stopped };

    void drainEvents();
    void command(std::initializer_list<const char *> args);
    double propertyDouble(const char *name, double fallback) const;

    mpv_handle *m_mpv = nullptr;
    QString m_url;
    QString m_loadedUrl;
    State m_state = State::Closed;
    bool m_fileLoaded = false;
    double m_pendingSeek = -1;
};

// The length of a local media file in seconds without playing it, 0 when it
// cannot be read; addresses with a network scheme are not probed.
double ProbeDuration(const QString &url);

} // namespace platform
