#include "platform/MediaPlayer.h"
#include "platform/Pause.h"
#include "platform/SpeechEngine.h"
#include "support/Wait.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

using platform::SpeechEngine;

namespace {

const QString kForecast = QStringLiteral("今天天气晴，气温二十度");

// Runs the event loop until the engine emits the signal; false when it has
// not come within a generous guard.
template <typename Signal>
bool WaitFor(SpeechEngine &engine, Signal signal)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&engine, signal, &loop, &QEventLoop::quit);
    guard.start(15000);
    loop.exec();
    return guard.isActive();
}

// What the engine reported, in order: "start:" or "end:" and the text.
class SpeechLog : public QObject
{
public:
    explicit SpeechLog(SpeechEngine &engine)
    {
        connect(&engine, &SpeechEngine::textStarted, this,
                [this](const QString &text) { events.append(QStringLiteral("start:") + text); });
        connect(&engine, &SpeechEngine::textFinished, this,
                [this](const QString &text) { events.append(QStringLiteral("end:") + text); });
    }
    QStringList events;
};

struct WavHeader {
    QByteArray riff, wave, fmt, data;
    quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
};

WavHeader ReadWavHeader(const QByteArray &file)
{
    WavHeader h;
    if (file.size() < 44)
        return h;
    const char *p = file.constData();
    h.riff = file.mid(0, 4);
    h.riffSize = qFromLittleEndian<quint32>(p + 4);
    h.wave = file.mid(8, 4);
    h.fmt = file.mid(12, 4);
    h.fmtSize = qFromLittleEndian<quint32>(p + 16);
    h.format = qFromLittleEndian<quint16>(p + 20);
    h.channels = qFromLittleEndian<quint16>(p + 22);
    h.sampleRate = qFromLittleEndian<quint32>(p + 24);
    h.byteRate = qFromLittleEndian<quint32>(p + 28);
    h.blockAlign = qFromLittleEndian<quint16>(p + 32);
    h.bitsPerSample = qFromLittleEndian<quint16>(p + 34);
    h.data = file.mid(36, 4);
    h.dataSize = qFromLittleEndian<quint32>(p + 40);
    return h;
}

} // namespace

// A spoken recording is a whole 16-bit mono PCM WAV file that the media player
// accepts, whether or not a file stood at the path before.
TEST(SpeechEngineTest, SpeakToFileWritesCompleteWav)
{
    struct Case {
        const char *name;
        QByteArray existing; // written before; empty: no file
    };
    const Case cases[] = {
        {"new file", {}},
        {"replaces an existing file", QByteArray("an older recording that is longer than nothing", 47)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("语音.wav"));
        if (!c.existing.isEmpty()) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(c.existing);
        }

        SpeechEngine engine;
        ASSERT_TRUE(engine.speakToFile(kForecast, path));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const WavHeader h = ReadWavHeader(bytes);
        EXPECT_EQ(h.riff, "RIFF");
        EXPECT_EQ(h.riffSize, quint32(bytes.size() - 8));
        EXPECT_EQ(h.wave, "WAVE");
        EXPECT_EQ(h.fmt, "fmt ");
        EXPECT_EQ(h.fmtSize, 16u);
        EXPECT_EQ(h.format, 1);
        EXPECT_EQ(h.channels, 1);
        EXPECT_EQ(h.bitsPerSample, 16);
        EXPECT_EQ(h.blockAlign, 2);
        EXPECT_GT(h.sampleRate, 0u);
        EXPECT_EQ(h.byteRate, h.sampleRate * 2);
        EXPECT_EQ(h.data, "data");
        EXPECT_EQ(h.dataSize, quint32(bytes.size() - 44));
        // Ten syllables take seconds, not a fraction of one: the text was
        // rendered whole.
        const double seconds = double(h.dataSize) / h.byteRate;
        EXPECT_GT(seconds, 1.5);
        EXPECT_LT(seconds, 10.0);
        // Nothing but the recording is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("语音.wav")});

        // The media player plays it, and finds the length the header gives.
        platform::MediaPlayer player;
        player.setURL(path);
        player.play();
        const platform::MediaItemHandle item = player.currentMedia();
        ASSERT_TRUE(item);
        EXPECT_NEAR(item->getItemInfo(QStringLiteral("Duration")).toDouble(), seconds, 0.05);
        player.stop();
    }
}

// Saving waits as a pause does: a timer that falls due meanwhile fires inside
// the wait, and work held for after the waits (a reload) runs only once the
// save has returned.
TEST(SpeechEngineTest, SpeakToFileServesTimersAndHoldsLaterWork)
{
    QTemporaryDir dir;
    SpeechEngine engine;
    bool saving = false;
    std::optional<bool> timerFiredWhileSaving, heldRanWhileSaving;
    QTimer::singleShot(0, [&] {
        timerFiredWhileSaving = saving;
        platform::RunOutsideWaits([&] { heldRanWhileSaving = saving; });
    });
    saving = true;
    ASSERT_TRUE(engine.speakToFile(kForecast.repeated(20), dir.filePath(QStringLiteral("语音.wav"))));
    saving = false;
    EXPECT_EQ(timerFiredWhileSaving, true);
    EXPECT_FALSE(heldRanWhileSaving.has_value());
    QCoreApplication::processEvents();
    EXPECT_EQ(heldRanWhileSaving, false);
}

// A path that cannot be written gives false and leaves nothing behind.
TEST(SpeechEngineTest, UnwritablePathFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing/语音.wav"))},
        {"path is a folder", dir.filePath(QStringLiteral("folder"))},
        {"file system without files", QStringLiteral("/proc/vemra-speech-test.wav")},
    };
    SpeechEngine engine;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(engine.speakToFile(kForecast, c.path));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("folder")});
}

// speak returns at once, and texts given one after another are spoken one
// after another, each to its end.
TEST(SpeechEngineTest, TextsAreSpokenInTurn)
{
    SpeechEngine engine;
    SpeechLog log(engine);
    engine.speak(QStringLiteral("一"));
    engine.speak(QStringLiteral("二"));
    EXPECT_TRUE(engine.isSpeaking());
    EXPECT_TRUE(log.events.isEmpty());

    ASSERT_TRUE(WaitFor(engine, &SpeechEngine::idle));
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("start:一"), QStringLiteral("end:一"),
                                       QStringLiteral("start:二"), QStringLiteral("end:二")}));
    EXPECT_FALSE(engine.isSpeaking());
}

// A text to be read many times is held once with its readings counted: they
// are read one after another before the texts given after it, a count below
// 1 reads nothing, and stop drops every reading still to come.
TEST(SpeechEngineTest, RepeatedReadingsAreCountedNotCopied)
{
    constexpr qint64 kBillion = 1000000000;
    const QString one = QStringLiteral("一"), two = QStringLiteral("二");
    SpeechEngine engine;
    SpeechLog log(engine);
    engine.speak(one, 2);
    engine.speak(two);
    engine.speak(QStringLiteral("三"), 0);
    engine.speak(QStringLiteral("四"), -5);
    ASSERT_EQ(engine.queue().size(), 2);
    EXPECT_EQ(engine.queue()[0].text, one);
    EXPECT_EQ(engine.queue()[0].times, 2);
    EXPECT_EQ(engine.queue()[1].text, two);
    EXPECT_EQ(engine.queue()[1].times, 1);
    EXPECT_EQ(engine.pendingReadings(), 3);

    ASSERT_TRUE(WaitFor(engine, &SpeechEngine::idle));
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("start:一"), QStringLiteral("end:一"),
                                       QStringLiteral("start:一"), QStringLiteral("end:一"),
                                       QStringLiteral("start:二"), QStringLiteral("end:二")}));
    EXPECT_EQ(engine.pendingReadings(), 0);

    log.events.clear();
    engine.speak(one, kBillion);
    ASSERT_TRUE(WaitFor(engine, &SpeechEngine::textFinished));
    ASSERT_TRUE(WaitFor(engine, &SpeechEngine::textStarted));
    ASSERT_EQ(engine.queue().size(), 1);
    EXPECT_EQ(engine.pendingReadings(), kBillion - 1);
    engine.stop();
    EXPECT_FALSE(engine.isSpeaking());
    EXPECT_TRUE(engine.queue().isEmpty());
    EXPECT_EQ(engine.pendingReadings(), 0);
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("start:一"), QStringLiteral("end:一"),
                                       QStringLiteral("start:一")}));
}

// stop (and finish, which the read-aloud window gives on closing) silences the
// engine at once and drops what waits, whether the text is still being
// rendered or already sounds; the engine then speaks the next text. A text
// that sounds is stopped once mpv plays it: mpv lets it go at once, long
// before its end, and neither its end nor the next text comes.
TEST(SpeechEngineTest, StopSilencesAndDropsWaitingTexts)
{
    struct Case {
        const char *name;
        bool waitUntilSounding;
        bool finish;
    };
    const Case cases[] = {
        {"stop while rendering", false, false},
        {"stop while it sounds", true, false},
        {"finish while it sounds", true, true},
    };
    // Far longer than the wait for mpv to let it go.
    const QString longText = kForecast.repeated(8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpeechEngine engine;
        SpeechLog log(engine);
        engine.speak(longText);
        engine.speak(QStringLiteral("二"));
        if (c.waitUntilSounding) {
            ASSERT_TRUE(WaitUntil([&] { return engine.position() >= 0.3; }, 15000));
        }
        if (c.finish)
            engine.finish();
        else
            engine.stop();
        EXPECT_FALSE(engine.isSpeaking());
        EXPECT_TRUE(engine.queue().isEmpty());
        EXPECT_TRUE(WaitUntil([&] { return engine.position() == 0; })) << engine.position();
        EXPECT_EQ(log.events, c.waitUntilSounding ? QStringList{QStringLiteral("start:") + longText} : QStringList());

        log.events.clear();
        engine.speak(QStringLiteral("三"));
        ASSERT_TRUE(WaitFor(engine, &SpeechEngine::idle));
        EXPECT_EQ(log.events, (QStringList{QStringLiteral("start:三"), QStringLiteral("end:三")}));
    }
}

// Without espeak-ng's data the engine is still made; it speaks nothing (however
// many readings are asked for) and writes no file. espeak-ng is set up once
// per process and finds its data through the environment, so this runs in a
// new process given an empty data folder from its start.
TEST(SpeechEngineTest, MissingSpeechDataSpeaksNothing)
{
    QTemporaryDir emptyData;
    if (!RunsWith({{"ESPEAK_DATA_PATH", emptyData.path().toUtf8()}}))
        return;
    const QString folder = qEnvironmentVariable("ESPEAK_DATA_PATH");
    ASSERT_TRUE(QDir(folder).isEmpty());
    SpeechEngine engine;
    const QString path = folder + QStringLiteral("/语音.wav");
    EXPECT_FALSE(engine.speakToFile(kForecast, path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Readings that cannot be spoken end together, not one by one.
    engine.speak(QStringLiteral("一"), 1000000000);
    EXPECT_TRUE(WaitFor(engine, &SpeechEngine::idle));
    EXPECT_FALSE(engine.isSpeaking());
}
