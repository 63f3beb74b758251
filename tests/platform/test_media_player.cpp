#include "platform/MediaPlayer.h"

#include "support/SoundFiles.h"
#include "support/Wait.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using platform::MediaItem;
using platform::MediaPlayer;

namespace {

const QString kPlaying = QStringLiteral("正在播放");
const QString kPaused = QStringLiteral("已暂停");

// A live radio stream on 127.0.0.1: each request gets a WAV of no stated
// length, ten seconds of tone and then nothing more, the connection held open
// as a station that stalls holds it. A player that was not told to let it go
// keeps the connection for as long as the server does.
class HeldStreamServer
{
public:
    HeldStreamServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~HeldStreamServer()
    {
        // The connections still open go with the server, unannounced.
        for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
            socket->disconnect();
    }
    HeldStreamServer(const HeldStreamServer &) = delete;
    HeldStreamServer &operator=(const HeldStreamServer &) = delete;

    QString address() const { return QStringLiteral("http://127.0.0.1:%1/live.wav").arg(m_server.serverPort()); }

    int connections = 0; // accepted so far
    int open = 0;         // not yet closed by the player

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            ++open;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                --open;
                socket->deleteLater();
            });
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received] {
                if (received->contains("\r\n\r\n")) {
                    socket->readAll();
                    return;
                }
                *received += socket->readAll();
                if (!received->contains("\r\n\r\n"))
                    return;
                QByteArray wav = ToneWav(10.0);
                // Sizes of a stream without end.
                qToLittleEndian<quint32>(0xFFFFFFFF, wav.data() + 4);
                qToLittleEndian<quint32>(0xFFFFFFFF, wav.data() + 40);
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: audio/wav\r\n\r\n" + wav);
            });
        }
    }

    QTcpServer m_server;
};

// Real playback through libmpv with the null audio output, on short tones.
class MediaPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(WriteToneWav(shortTone(), 0.8));
        ASSERT_TRUE(WriteToneWav(longTone(), 4.0));
        m_player = std::make_unique<MediaPlayer>();
    }

    QString shortTone() const { return m_dir.filePath(QStringLiteral("短铃.wav")); }
    QString longTone() const { return m_dir.filePath(QStringLiteral("long.wav")); }

    // Starts url and waits until it really plays.
    void startPlaying(const QString &url)
    {
        m_player->setURL(url);
        m_player->play();
        ASSERT_TRUE(WaitUntil([&] { return m_player->status() == kPlaying; }))
            << m_player->status().toStdString();
    }

    bool waitForPosition(double seconds)
    {
        return WaitUntil([&] { return m_player->currentPosition() >= seconds; });
    }

    // The position a pause holds, a while after it: mpv may still play on
    // and report a moment after the pause is asked for.
    double heldPosition()
    {
        WaitUntil([] { return false; }, 200);
        return m_player->currentPosition();
    }

    // The lowest position seen while playback goes on until it reaches
    // `seconds`: where it really went on from, whatever the player answers
    // right after a seek. -1 when it never gets there.
    double lowestPositionUntil(double seconds)
    {
        double lowest = seconds;
        const bool reached = WaitUntil([&] {
            const double position = m_player->currentPosition();
            lowest = std::min(lowest, position);
            return position >= seconds;
        });
        return reached ? lowest : -1;
    }

    // A counter of playbackEnded from now on.
    const int &countEnds()
    {
        m_ends.push_back(std::make_unique<int>(0));
        int *counter = m_ends.back().get();
        QObject::connect(m_player.get(), &MediaPlayer::playbackEnded, m_player.get(),
                         [counter] { ++*counter; });
        return *counter;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<int>> m_ends;
    std::unique_ptr<MediaPlayer> m_player;
};

TEST_F(MediaPlayerTest, StatusTextsFromNothingOpenThroughTheEndToClose)
{
    const int &ended = countEnds();
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusReady);
    EXPECT_EQ(m_player->currentMedia(), nullptr);
    EXPECT_EQ(m_player->currentPositionString(), QStringLiteral("00:00"));

    m_player->setURL(shortTone());
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusReady); // written, not yet played
    m_player->play();
    // Asked at once, before mpv has opened the file: its length is measured.
    auto item = m_player->currentMedia();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getItemInfo(QStringLiteral("Duration")), QStringLiteral("0.8"));
    EXPECT_EQ(item->url(), shortTone());

    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == kPlaying; }));
    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == MediaPlayer::kStatusStopped; }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(m_player->currentPosition(), 0);
    // The item stays the player's after its end.
    item = m_player->currentMedia();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getItemInfo(QStringLiteral("Duration")), QStringLiteral("0.8"));

    m_player->close();
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusReady);
    EXPECT_EQ(m_player->currentMedia(), nullptr);
    EXPECT_EQ(m_player->currentPosition(), 0);
}

TEST_F(MediaPlayerTest, StopAndCloseThenPlayStartsTheLastAddressFromItsStart)
{
    startPlaying(longTone());
    ASSERT_TRUE(waitForPosition(0.5));

    // What the Stop button does: stop through the controls, then close.
    m_player->controls()->stop();
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusStopped);
    m_player->close();
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusReady);
    EXPECT_EQ(m_player->currentPosition(), 0);

    m_player->controls()->play();
    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == kPlaying; }));
    EXPECT_LT(m_player->currentPosition(), 0.5);
    EXPECT_EQ(m_player->currentMedia()->url(), longTone());
    EXPECT_EQ(m_player->currentMedia()->getItemInfo(QStringLiteral("Duration")), QStringLiteral("4"));
}

TEST_F(MediaPlayerTest, PauseHoldsThePositionAndASeekWhilePausedIsWherePlayResumes)
{
    startPlaying(longTone());
    ASSERT_TRUE(waitForPosition(0.3));

    m_player->pause();
    EXPECT_EQ(m_player->status(), kPaused);
    const double held = m_player->currentPosition();
    // A while later the position has not moved on.
    WaitUntil([] { return false; }, 200);
    EXPECT_NEAR(m_player->currentPosition(), held, 0.05);

    m_player->play();
    EXPECT_EQ(m_player->status(), kPlaying);
    EXPECT_GE(m_player->currentPosition(), held - 0.05);
    ASSERT_TRUE(waitForPosition(held + 0.1));

    // The seek rule: a position written while paused, then play.
    m_player->pause();
    // Paused well before the place written next, once mpv has settled: a
    // resume without the seek would go on from here and fail the bound below.
    const double pausedAt = heldPosition();
    ASSERT_LT(pausedAt, 2.0 - kPositionReportLag) << "paused too late to show the seek";
    auto controls = m_player->controls();
    controls->setCurrentPosition(2.0);
    EXPECT_EQ(m_player->status(), kPaused); // a seek changes no state
    EXPECT_DOUBLE_EQ(controls->currentPosition(), 2.0);
    EXPECT_EQ(controls->currentPositionString(), QStringLiteral("00:02"));
    controls->play();
    EXPECT_EQ(m_player->status(), kPlaying);
    // Playback goes on from 2 s: the part between the pause and there is
    // never played, as it would be without the seek.
    EXPECT_GE(lowestPositionUntil(2.2), 2.0 - kPositionReportLag);
}

TEST_F(MediaPlayerTest, PositionWrittenAfterTheEndIsWherePlayStarts)
{
    startPlaying(longTone());
    m_player->setCurrentPosition(3.5); // to be at the end soon
    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == MediaPlayer::kStatusStopped; }));
    // Stopped at the start: a play without the written position would start
    // there and fail the bound below.
    ASSERT_EQ(m_player->currentPosition(), 0);

    m_player->setCurrentPosition(125);
    EXPECT_EQ(m_player->currentPositionString(), QStringLiteral("02:05"));
    m_player->setCurrentPosition(1.5);
    m_player->play();
    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == kPlaying; }));
    // From 1.5 s on: the start of the sound is never played.
    EXPECT_GE(lowestPositionUntil(1.7), 1.5 - kPositionReportLag);
}

TEST_F(MediaPlayerTest, WritingTheAddressReplacesWhatPlays)
{
    startPlaying(longTone());
    m_player->setURL(shortTone());
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusReady);
    EXPECT_EQ(m_player->currentMedia(), nullptr);

    m_player->play();
    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == kPlaying; }));
    EXPECT_EQ(m_player->currentMedia()->url(), shortTone());
    EXPECT_EQ(m_player->currentMedia()->getItemInfo(QStringLiteral("Duration")), QStringLiteral("0.8"));
}

// Addresses that give no sound: the player stops by itself, reports a media
// item without length, and the next item plays as usual.
TEST_F(MediaPlayerTest, AddressesThatGiveNoSoundStopWithoutLength)
{
    const QString noise = m_dir.filePath(QStringLiteral("damaged.mp3"));
    ASSERT_TRUE(WriteNoiseFile(noise));
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    const struct {
        const char *name;
        QString url;
    } cases[] = {
        {"missing file", m_dir.filePath(QStringLiteral("缺少.mp3"))},
        {"damaged file", noise},
        {"refused stream", QStringLiteral("http://127.0.0.1:%1/radio").arg(closedPort)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int &ended = countEnds();
        m_player->setURL(c.url);
        m_player->play();
        ASSERT_TRUE(WaitUntil([&] { return m_player->status() == MediaPlayer::kStatusStopped; }));
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(m_player->currentPosition(), 0);
        const auto item = m_player->currentMedia();
        if (item) {
            EXPECT_EQ(item->getItemInfo(QStringLiteral("Duration")), QStringLiteral("0"));
        }
        // Play again on the same address fails the same way.
        m_player->play();
        ASSERT_TRUE(WaitUntil([&] { return m_player->status() == MediaPlayer::kStatusStopped; }));
    }
    startPlaying(shortTone());
}

// A radio station's address is often a playlist of mirrors: one that fails
// gives way to the next, and the playlist stands for the address throughout.
TEST_F(MediaPlayerTest, PlaylistAddressGoesOnPastAnEntryThatFails)
{
    const QString list = m_dir.filePath(QStringLiteral("station.m3u"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n" + m_dir.filePath(QStringLiteral("gone.wav")).toUtf8() + "\n"
               + longTone().toUtf8() + "\n");
    file.close();
    const int &ended = countEnds();

    startPlaying(list);
    EXPECT_EQ(m_player->currentMedia()->url(), list);
    EXPECT_EQ(m_player->currentMedia()->getItemInfo(QStringLiteral("Duration")), QStringLiteral("4"));
    EXPECT_TRUE(waitForPosition(0.2));
    EXPECT_EQ(ended, 0);
}

// mpv answers a load later than it is asked for: what the player is asked
// meanwhile holds, and the late answer brings back nothing it replaced.
TEST_F(MediaPlayerTest, WhatIsAskedBeforeMpvAnswersALoadHolds)
{
    const int &ended = countEnds();
    // Stopped at once: it never plays and never ends, and mpv, asked to open
    // the station before the stop, does not hold on to it. A second player
    // that tunes in afterwards shows when the first would hold it by then:
    // the station keeps only that one's connection.
    HeldStreamServer station;
    m_player->setURL(station.address());
    m_player->play();
    m_player->stop();
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusStopped);
    MediaPlayer listener;
    listener.setURL(station.address());
    listener.play();
    EXPECT_TRUE(WaitUntil([&] { return listener.status() == kPlaying && station.open == 1; }))
        << listener.status().toStdString() << ", " << station.open << " connections open";
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusStopped);
    EXPECT_EQ(ended, 0);

    // Replaced at once: only the new address plays, to its end.
    m_player->setURL(longTone());
    m_player->play();
    m_player->setURL(shortTone());
    m_player->play();
    ASSERT_TRUE(WaitUntil([&] { return m_player->status() == kPlaying; }));
    EXPECT_EQ(m_player->currentMedia()->url(), shortTone());
    ASSERT_TRUE(WaitUntil([&] { return ended == 1; }));
    EXPECT_EQ(m_player->status(), MediaPlayer::kStatusStopped);
    EXPECT_EQ(m_player->currentMedia()->getItemInfo(QStringLiteral("Duration")), QStringLiteral("0.8"));
}

// A receiver of the end may start the next item and wait in a nested event
// loop, as the music list does with its pause after a start: the player
// reads mpv's events again in there. Each end still comes once, with
// playback stopped, and the end of the item started in there comes as well.
TEST_F(MediaPlayerTest, EachEndComesOnceToAReceiverThatWaitsInside)
{
    const QString next = m_dir.filePath(QStringLiteral("下一首.wav"));
    ASSERT_TRUE(WriteToneWav(next, 1.0));
    QStringList ends; // the address and the status at each end
    bool nextPlayed = false;
    QObject::connect(m_player.get(), &MediaPlayer::playbackEnded, m_player.get(), [&] {
        ends.append(m_player->currentMedia()->url() + u' ' + m_player->status());
        if (ends.size() != 1)
            return;
        m_player->setURL(next);
        m_player->play();
        nextPlayed = WaitUntil([&] { return m_player->status() == kPlaying; });
    });

    m_player->setURL(shortTone());
    m_player->play();
    ASSERT_TRUE(WaitUntil([&] { return ends.size() >= 2; }, 10000)) << ends.join(u',').toStdString();
    EXPECT_TRUE(nextPlayed);
    const QString stopped = u' ' + MediaPlayer::kStatusStopped;
    EXPECT_EQ(ends.join(u'\n').toStdString(), (shortTone() + stopped + u'\n' + next + stopped).toStdString());
    EXPECT_EQ(m_player->status().toStdString(), MediaPlayer::kStatusStopped.toStdString());
}

TEST_F(MediaPlayerTest, NewMediaMeasuresWithoutDisturbingWhatPlays)
{
    startPlaying(longTone());

    const struct {
        const char *name;
        QString url;
        QString duration;
    } cases[] = {
        {"local file", shortTone(), QStringLiteral("0.8")},
        {"file address", QStringLiteral("file://") + shortTone(), QStringLiteral("0.8")},
        {"missing file", m_dir.filePath(QStringLiteral("缺少.wav")), QStringLiteral("0")},
        {"network address, not probed", QStringLiteral("http://127.0.0.1:9/x.wav"), QStringLiteral("0")},
        {"folder", m_dir.path(), QStringLiteral("0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = m_player->newMedia(c.url);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->url(), c.url);
        EXPECT_EQ(item->getItemInfo(QStringLiteral("Duration")), c.duration);
    }

    EXPECT_EQ(m_player->status(), kPlaying);
    EXPECT_EQ(m_player->currentMedia()->url(), longTone());
    EXPECT_TRUE(waitForPosition(0.3));
}

TEST(MediaItemTest, DurationIsPlainDecimalSeconds)
{
    const struct {
        double seconds;
        const char *text;
    } cases[] = {{245.342, "245.342"}, {1.5, "1.5"}, {60, "60"}, {0, "0"}, {4000000, "4000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(MediaItem(QStringLiteral("x"), c.seconds).getItemInfo(QStringLiteral("Duration")),
                  QString::fromLatin1(c.text));
    EXPECT_EQ(MediaItem(QStringLiteral("x"), 3).getItemInfo(QStringLiteral("Author")), QString());
}

TEST_F(MediaPlayerTest, ControlsOfAPlayerThatIsGoneDoNothing)
{
    auto controls = m_player->controls();
    startPlaying(longTone());
    controls->setCurrentPosition(2.5);
    // What the controls read while their player is there.
    ASSERT_EQ(controls->currentPosition(), 2.5);
    ASSERT_EQ(controls->currentPositionString(), QStringLiteral("00:02"));

    m_player.reset();
    EXPECT_EQ(controls->currentPosition(), 0);
    EXPECT_EQ(controls->currentPositionString(), QStringLiteral("00:00"));
    controls->play();
    controls->pause();
    controls->setCurrentPosition(3);
    controls->stop();
    EXPECT_EQ(controls->currentPosition(), 0);
    EXPECT_EQ(controls->currentPositionString(), QStringLiteral("00:00"));
}

} // namespace
