#include "platform/MediaPlayer.h"
#include "platform/MemorySoundPlayer.h"
#include "platform/SpeechOutput.h"

#include "support/SoundFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The names of this process's threads, as the kernel keeps them.
QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    return names;
}

} // namespace

// The three mpv handles of the program, each having played to its end, start
// none of mpv's built-in scripts: each would run on a Lua thread of its own
// ("lua (stats)", "lua (console)", ...), reading the environment as it starts.
TEST(MpvAudio, HandlesThatHavePlayedRunNoScript)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(WriteToneWav(file, 0.3));

    platform::MediaPlayer player;
    int playerEnds = 0;
    QObject::connect(&player, &platform::MediaPlayer::playbackEnded, &player, [&] { ++playerEnds; });
    player.setURL(file);
    player.play();

    platform::MemorySoundPlayer clip;
    int clipEnds = 0;
    QObject::connect(&clip, &platform::MemorySoundPlayer::finished, &clip, [&] { ++clipEnds; });
    clip.play(ToneWav(0.3));

    platform::SpeechOutput speech;
    int speechEnds = 0;
    QObject::connect(&speech, &platform::SpeechOutput::finished, &speech, [&] { ++speechEnds; });
    ASSERT_TRUE(speech.play(ToneWav(0.3)));

    ASSERT_TRUE(WaitUntil([&] { return playerEnds > 0 && clipEnds > 0 && speechEnds > 0; }));
    const QStringList names = ThreadNames();
    EXPECT_TRUE(names.filter(QStringLiteral("lua")).isEmpty()) << names.join(u',').toStdString();
}
