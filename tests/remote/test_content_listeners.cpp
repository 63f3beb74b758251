/*
 * Tests of the sound, workbook and speech-count listeners against the loaded system of the
 * fixture. The fixture swaps the workbook importer for one that records the bytes on disk at each
 * import and passes or fails as m_importSucceeds says. Uploads go through real loopback clients in
 * chunks, with event processing between writes so the listener receives the file in pieces. Each
 * test then checks what the clip player, the written workbook, a reload or the speech engine's
 * queue show. The importer hook is set after the fixture's setup and cleared before its teardown.
 */
#include "remote/ContentListeners.h"

#include "RemoteFixture.h"
#include "platform/Gbk.h"
#include "platform/MemorySoundPlayer.h"
#include "platform/SpeechEngine.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QFile>

namespace {

class ContentListenersTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        // Reading the file inside the importer records what was on disk at import time, so a test
        // can tell a whole workbook from a partial one.
        SetWorkbookImporter([this](const QString &path, QString *error) {
            QFile file(path);
            m_imports.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            // A refusal sets this error text, which the refused-import test looks for in stderr.
            if (!m_importSucceeds)
                *error = QStringLiteral("row 2: no time");
            return m_importSucceeds;
        });
    }
    void TearDown() override
    {
        SetWorkbookImporter({});
        RemoteFixture::TearDown();
    }

    platform::MemorySoundPlayer *clipPlayer() const
    {
        return m_window->findChild<platform::MemorySoundPlayer *>();
    }
    // Also false while the window has no MemorySoundPlayer child at all.
    bool clipPlays() const { return clipPlayer() && clipPlayer()->isPlaying(); }

    // Sends bytes in small writes, letting the listener read between them,
    // and closes the connection.
    void upload(platform::TcpServer *server, const QByteArray &bytes, int chunk)
    {
        RemoteClient client(server);
        ASSERT_TRUE(client.connected());
        for (qsizetype at = 0; at < bytes.size(); at += chunk) {
            client.send(bytes.mid(at, chunk));
            QCoreApplication::processEvents();
        }
        // The count is read after the last write and before the disconnect, so the wait needs a
        // handler run that comes after the whole upload was sent.
        const int before = m_handled.value(server);
        client.socket().disconnectFromHost();
        ASSERT_TRUE(WaitUntil([&] { return m_handled.value(server) > before; }));
    }

    // A workbook-sized file of bytes that are all different from their
    // neighbours, so that a missing or repeated piece shows.
    static QByteArray Workbook(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        return bytes;
    }

    QList<QByteArray> m_imports;
    bool m_importSucceeds = false;
};

} // namespace

TEST_F(ContentListenersTest, SoundPlaysOnlyWhileTheAmplifierIsHeldOn)
{
    RemoteClient commands(CommandServer());
    const QByteArray tone = ToneWav(3);

    upload(SoundServer(), tone, 4096);
    EXPECT_FALSE(clipPlays()) << "played before the amplifier was held on";

    // Code 1 holds the amplifier on, and only then does an uploaded sound play.
    sendAndWait(commands, CommandServer(), "1");
    upload(SoundServer(), tone, 4096);
    EXPECT_TRUE(clipPlays());
    // Not the media player's business.
    EXPECT_TRUE(m_window->MediaPlayer->URL().isEmpty());

    sendAndWait(commands, CommandServer(), "2");
    // The clip from the second upload is stopped by hand, so the last check can only see a new
    // playback.
    clipPlayer()->stop();
    upload(SoundServer(), tone, 4096);
    EXPECT_FALSE(clipPlays()) << "played after the amplifier was let go";
}

TEST_F(ContentListenersTest, AWorkbookInManyPiecesIsWrittenWholeAndImportedOnce)
{
    const QByteArray workbook = Workbook(200 * 1024);
    upload(ReplaceFileServer(), workbook, 1000);

    QFile written(TimetableWorkbookPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == workbook);
    ASSERT_EQ(m_imports.size(), 1);
    EXPECT_TRUE(m_imports[0] == workbook) << "the import saw a part of the file";
    EXPECT_EQ(QDir(appState().dataDir).entryList(QDir::Files).filter(QStringLiteral("铃声")),
              QStringList{QStringLiteral("铃声.xls")});
}

TEST_F(ContentListenersTest, AWorkbookFromAClientThatStaysConnectedEndsWhenItFallsSilent)
{
    const QByteArray workbook = Workbook(50 * 1024);
    RemoteClient client(ReplaceFileServer());
    client.send(workbook);
    // The client never disconnects, so only the listener's silence timeout can end the message;
    // four silence periods bound the wait.
    ASSERT_TRUE(WaitUntil([&] { return !m_imports.isEmpty(); }, 4 * platform::TcpServer::kSilenceMs));
    EXPECT_TRUE(m_imports[0] == workbook);
    // Silence ends the message but leaves the connection open.
    EXPECT_EQ(client.socket().state(), QAbstractSocket::ConnectedState);
}

TEST_F(ContentListenersTest, AnImportedWorkbookReloadsAndARefusedOneKeepsTheTimetable)
{
    ASSERT_TRUE(WriteToneWav(bellPath(QStringLiteral("放学")), 1));

    testing::internal::CaptureStderr();
    upload(ReplaceFileServer(), Workbook(4096), 512);
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("row 2: no time"), std::string::npos) << refused;
    // The 放学 bell was written beforehand, so it can only appear through a reload.
    EXPECT_FALSE(appState().bellNames.contains(QStringLiteral("放学"))) << "reloaded after a failed import";
    EXPECT_TRUE(m_messages.shown.isEmpty());
    // The file is written all the same.
    EXPECT_EQ(QFileInfo(TimetableWorkbookPath()).size(), 4096);

    m_importSucceeds = true;
    upload(ReplaceFileServer(), Workbook(4096), 512);
    EXPECT_EQ(m_imports.size(), 2);
    EXPECT_TRUE(appState().bellNames.contains(QStringLiteral("放学"))) << "no reload after the import";
}

TEST_F(ContentListenersTest, AnUploadBeyondTheBoundLeavesTheWorkbookAsItWas)
{
    upload(ReplaceFileServer(), Workbook(4096), 4096);
    ASSERT_EQ(m_imports.size(), 1);

    RemoteClient client(ReplaceFileServer());
    const QByteArray chunk(1024 * 1024, 'x');
    // The loop sends 1 MiB pieces until just past kWorkbookMessageBytes, or until the listener has
    // closed the connection.
    for (qint64 sent = 0; sent <= kWorkbookMessageBytes && client.socket().state() == QAbstractSocket::ConnectedState;
         sent += chunk.size()) {
        client.send(chunk);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(client.closedByListener());
    EXPECT_EQ(m_imports.size(), 1);
    // The 4096-byte workbook from the first upload is still on disk.
    EXPECT_EQ(QFileInfo(TimetableWorkbookPath()).size(), 4096);
}

TEST_F(ContentListenersTest, ACountReadsTheKeptTextThatManyTimes)
{
    platform::SpeechEngine &engine = *appState().speechEngine;
    // What the engine holds right after the count's handler has run.
    QStringList queued;
    // This is connected after the system's handler, so it sees the queue that handler left. Each
    // reading is expanded into `times` copies of its text.
    QObject::connect(SpeechRepeatServer(), &platform::TcpServer::dataArrived, m_window.get(), [&] {
        queued.clear();
        for (const platform::SpeechEngine::Reading &reading : engine.queue())
            queued += QStringList(reading.times, reading.text);
    });
    RemoteClient text(SpeechTextServer());
    RemoteClient count(SpeechRepeatServer());

    // Before any text, the empty text is read.
    sendAndWait(count, SpeechRepeatServer(), "2");
    // Two readings of the empty text.
    EXPECT_EQ(queued, (QStringList{QString(), QString()}));
    engine.stop();

    sendAndWait(text, SpeechTextServer(), platform::ToGbk(QStringLiteral("通知")));
    sendAndWait(text, SpeechTextServer(), platform::ToGbk(QStringLiteral("你好")));
    EXPECT_FALSE(engine.isSpeaking()) << "a text alone is not read";

    const struct {
        QByteArray message;
        int readings;
    } cases[] = {
        {"3", 3}, {"0", 0}, {"-2", 0}, {"abc", 0}, {"2.7", 2}, {"1000000", kMaxRemoteReadings},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        queued.clear();
        sendAndWait(count, SpeechRepeatServer(), c.message);
        EXPECT_EQ(queued, QStringList(c.readings, QStringLiteral("你好")));
        engine.stop();
    }

    // A reading in progress is not cut off, and the engine's queue stays bounded.
    sendAndWait(count, SpeechRepeatServer(), "60");
    sendAndWait(count, SpeechRepeatServer(), "60");
    // After two counts of 60, the queue holds exactly kMaxRemoteReadings readings. The second
    // count is capped by what the first count still has queued.
    EXPECT_EQ(queued.size(), kMaxRemoteReadings);
    engine.stop();
}
