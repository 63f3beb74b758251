#include "platform/MediaPlayer.h"

namespace platform {

const QString MediaPlayer::kStatusStopped = QStringLiteral("已停止");
const QString MediaPlayer::kStatusReady = QStringLiteral("准备就绪");

MediaItem::MediaItem(QString url, double durationSeconds) : m_url(std::move(url)), m_duration(durationSeconds) {}
QString MediaItem::getItemInfo(const QString &attribute) const
{
    return attribute == QStringLiteral("Duration") ? QString::number(m_duration) : QString();
}
MediaControls::MediaControls(MediaPlayer *player) : m_player(player) {}
void MediaControls::play() {}
void MediaControls::stop() {}
void MediaControls::pause() {}
double MediaControls::currentPosition() const { return 0; }
void MediaControls::setCurrentPosition(double) {}
QString MediaControls::currentPositionString() const { return {}; }
MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent) {}
MediaPlayer::~MediaPlayer() = default;
void MediaPlayer::setURL(const QString &url) { m_url = url; }
void MediaPlayer::play() {}
void MediaPlayer::stop() {}
void MediaPlayer::pause() {}
void MediaPlayer::close() {}
QString MediaPlayer::status() const { return kStatusReady; }
double MediaPlayer::currentPosition() const { return 0; }
void MediaPlayer::setCurrentPosition(double) {}
QString MediaPlayer::currentPositionString() const { return {}; }
MediaControlsHandle MediaPlayer::controls() { return std::make_shared<MediaControls>(this); }
MediaItemHandle MediaPlayer::currentMedia() { return {}; }
MediaItemHandle MediaPlayer::newMedia(const QString &) const { return {}; }
void MediaPlayer::drainEvents() {}
void MediaPlayer::command(std::initializer_list<const char *>) {}
double MediaPlayer::propertyDouble(const char *, double fallback) const { return fallback; }
double ProbeDuration(const QString &) { return 0; }

} // namespace platform
