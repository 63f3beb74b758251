#include "platform/MediaPlayer.h"
#include "platform/MemorySoundPlayer.h"

#include "support/SoundFiles.h"
#include "support/Wait.h"

#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::MediaPlayer;
using platform::MemorySoundPlayer;

namespace {

// Real playback through a second libmpv handle with the null audio output.
class MemorySoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&m_sound, &MemorySoundPlayer::finished, &m_sound, [this] { ++m_finished; });
    }

    MemorySoundPlayer m_sound;
    int m_finished = 0;
};

TEST_F(MemorySoundTest, PlaysAClipAndStopSilencesIt)
{
    m_sound.stop(); // nothing plays: nothing happens
    EXPECT_FALSE(m_sound.isPlaying());

    m_sound.play(ToneWav(3.0));
    EXPECT_TRUE(m_sound.isPlaying());
    // The clip is really being decoded from memory.
    ASSERT_TRUE(WaitUntil([&] { return m_sound.position() >= 0.3; }));

    m_sound.stop();
    EXPECT_FALSE(m_sound.isPlaying());
    EXPECT_EQ(m_sound.position(), 0);
    WaitUntil([] { return false; }, 100);
    EXPECT_FALSE(m_sound.isPlaying());
    EXPECT_EQ(m_finished, 0); // stopped, not finished
}

TEST_F(MemorySoundTest, ANewClipReplacesTheOneThatPlays)
{
    m_sound.play(ToneWav(3.0));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.position() >= 0.2; }));
    m_sound.play(ToneWav(0.6));
    // Only the short clip's end is reported, long before the first would end.
    ASSERT_TRUE(WaitUntil([&] { return m_finished > 0; }));
    EXPECT_EQ(m_finished, 1);
    EXPECT_FALSE(m_sound.isPlaying());
}

TEST_F(MemorySoundTest, BytesThatAreNoSoundPlayNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteToneWav(dir.filePath(QStringLiteral("tone.wav")), 3.0));
    // Witness of a received playlist being followed to a network address.
    QTcpServer witness;
    ASSERT_TRUE(witness.listen(QHostAddress::LocalHost));
    const QByteArray playlist = "#EXTM3U\nhttp://127.0.0.1:" + QByteArray::number(witness.serverPort())
        + "/x.mp3\n" + dir.filePath(QStringLiteral("tone.wav")).toUtf8() + "\n";
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text", QByteArrayLiteral("这不是声音 this is not a sound")},
        {"cut-off header", ToneWav(1.0).left(20)},
        // A received playlist must not make the player open what it names.
        {"playlist", playlist},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_finished = 0;
        m_sound.play(c.bytes);
        ASSERT_TRUE(WaitUntil([&] { return !m_sound.isPlaying(); }));
        EXPECT_EQ(m_finished, 1);
        WaitUntil([] { return false; }, 100);
        EXPECT_EQ(m_sound.position(), 0);
    }
    EXPECT_FALSE(witness.hasPendingConnections());
    m_sound.play(QByteArray());
    EXPECT_FALSE(m_sound.isPlaying());

    // The player still plays what it is given afterwards.
    m_sound.play(ToneWav(1.0));
    EXPECT_TRUE(WaitUntil([&] { return m_sound.position() >= 0.1; }));
}

TEST_F(MemorySoundTest, NeverTouchesTheMediaPlayer)
{
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("bell.wav"));
    ASSERT_TRUE(WriteToneWav(tone, 3.0));
    MediaPlayer player;
    player.setURL(tone);
    player.play();
    const QString playing = QStringLiteral("正在播放");
    ASSERT_TRUE(WaitUntil([&] { return player.status() == playing; }));

    m_sound.play(ToneWav(2.0));
    ASSERT_TRUE(WaitUntil([&] { return m_sound.position() >= 0.2; }));
    EXPECT_EQ(player.status(), playing);
    m_sound.stop();
    EXPECT_EQ(player.status(), playing);
    EXPECT_EQ(player.currentMedia()->url(), tone);
    EXPECT_TRUE(WaitUntil([&] { return player.currentPosition() >= 0.4; }));
}

} // namespace
