#include "playback/ReadAloudWindow.h"

#include "platform/FileDialog.h"
#include "platform/Gbk.h"
#include "platform/SpeechEngine.h"
#include "platform/Spinner.h"
#include "platform/Timer.h"
#include "playback/PlayerControl.h"
#include "scheduler/BellClock.h"
#include "state/DataPaths.h"

#include "support/Recorders.h"
#include "support/SoundFiles.h"
#include "support/SystemFixture.h"
#include "support/TestClock.h"
#include "support/TimetableDays.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <memory>
#include <optional>

namespace {

const QString kShortText = QStringLiteral("一");
const QString kSaved = QStringLiteral("保存成功!");
const QString kSaveTitle = QStringLiteral("保存语音,以便播放");

// Message boxes with their titles, as the window shows them.
class TitledMessages : public RecordingMessageBox
{
public:
    void showTitled(const QString &text, platform::MessageIcon icon, const QString &title) override
    {
        titles.append(title);
        show(text, icon);
    }
    QStringList titles;
};

// Every text the engine starts to speak, in order.
class SpokenTexts : public QObject
{
public:
    explicit SpokenTexts(platform::SpeechEngine &engine)
    {
        connect(&engine, &platform::SpeechEngine::textStarted, this,
                [this](const QString &text) { started.append(text); });
    }
    QStringList started;
};

// The length in whole seconds of a WAV file of 16-bit PCM with a 44-byte
// header, as the speech engine writes it.
int WavSeconds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(44);
    if (header.size() < 44 || !header.startsWith("RIFF"))
        return -1;
    const quint32 byteRate = qFromLittleEndian<quint32>(header.constData() + 28);
    const quint32 dataSize = qFromLittleEndian<quint32>(header.constData() + 40);
    return byteRate == 0 ? -1 : int(dataSize / byteRate);
}

// The bell clock's alarm on a test clock: it rings as soon as the event loop
// comes round, moving the clock to the moment it was set for, so that the
// seconds up to `last` pass as fast as a loop serves timers, and only while
// one does.
class EagerAlarm : public platform::WallClockAlarm
{
public:
    EagerAlarm(TestClock &clock, const QDateTime &last)
        : m_clock(clock)
        , m_last(last.toMSecsSinceEpoch())
    {
        m_ring.setSingleShot(true);
        connect(&m_ring, &QTimer::timeout, this, [this] {
            m_clock.set(QDateTime::fromMSecsSinceEpoch(m_at));
            emit rang();
        });
    }
    qint64 now() const override { return m_clock.current().toMSecsSinceEpoch(); }
    void set(qint64 msecsSinceEpoch) override
    {
        m_at = msecsSinceEpoch;
        if (m_at <= m_last)
            m_ring.start(0);
    }
    void cancel() override { m_ring.stop(); }

private:
    TestClock &m_clock;
    const qint64 m_last;
    qint64 m_at = 0;
    QTimer m_ring;
};

// The main window with the read-aloud window opened through its button.
class ReadAloudTest : public SystemFixture
{
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        m_window->ReadAloudButton->click();
        ASSERT_NE(readAloudWindow(), nullptr);
    }

    void TearDown() override
    {
        platform::FileDialog::setNextFileName(QString());
        SystemFixture::TearDown();
    }

    ReadAloudWindow &window() const { return *readAloudWindow(); }
    platform::SpeechEngine &engine() const { return *appState().speechEngine; }

    QString writeTextFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void loadFile(const QString &path)
    {
        platform::FileDialog::setNextFileName(path);
        window().LoadTextButton->click();
    }

    void spin(int step, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QToolButton *arrow = step > 0 ? window().RepeatCountSpinner->upButton()
                                          : window().RepeatCountSpinner->downButton();
            arrow->click();
        }
    }

    TitledMessages m_messages;
};

} // namespace

TEST_F(ReadAloudTest, OpensInItsFormStatesAndOnlyOnce)
{
    ReadAloudWindow &w = window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("请输入要播诵的内容"));
    EXPECT_EQ(w.size(), QSize(738, 488));
    EXPECT_EQ(w.RepeatCountBox->text(), QStringLiteral("1"));
    EXPECT_TRUE(w.ReadAloudTextBox->toPlainText().isEmpty());
    EXPECT_TRUE(w.StartReadingButton->isEnabled());
    EXPECT_FALSE(w.StopReadingButton->isEnabled());
    EXPECT_FALSE(w.SaveRecordingButton->isEnabled());

    m_window->ReadAloudButton->click();
    EXPECT_EQ(readAloudWindow(), &w);

    // Closing forgets the texts and states; the next opening starts afresh.
    w.RepeatCountBox->setText(QStringLiteral("4"));
    w.StartReadingButton->click();
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(readAloudWindow(), nullptr);
    m_window->ReadAloudButton->click();
    ASSERT_NE(readAloudWindow(), nullptr);
    EXPECT_EQ(window().RepeatCountBox->text(), QStringLiteral("1"));
    EXPECT_FALSE(window().StopReadingButton->isEnabled());
}

struct RepeatCase {
    const char *name;
    const char *count;
    int spoken;
};

void PrintTo(const RepeatCase &c, std::ostream *os)
{
    *os << c.name;
}

class RepeatCountTest : public ReadAloudTest, public ::testing::WithParamInterface<RepeatCase>
{
};

// The count is read once and cut toward zero; a count below 1 or no number
// speaks nothing, and the stop button is enabled all the same.
TEST_P(RepeatCountTest, SpeaksTheTextThatManyTimes)
{
    SpokenTexts spoken(engine());
    window().ReadAloudTextBox->setPlainText(kShortText);
    window().RepeatCountBox->setText(QString::fromUtf8(GetParam().count));

    window().StartReadingButton->click();
    EXPECT_TRUE(window().StopReadingButton->isEnabled());
    // The text is held once, with its readings counted.
    EXPECT_EQ(engine().pendingReadings(), GetParam().spoken);
    EXPECT_LE(engine().queue().size(), 1);
    if (GetParam().spoken == 0) {
        EXPECT_FALSE(engine().isSpeaking());
    } else {
        ASSERT_TRUE(WaitUntil([&] { return !engine().isSpeaking(); }, 30000));
    }
    EXPECT_EQ(spoken.started, QStringList(GetParam().spoken, kShortText));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RepeatCountTest,
    ::testing::Values(RepeatCase{"Three", "3", 3}, RepeatCase{"TwoPointNine", "2.9", 2},
                      RepeatCase{"Zero", "0", 0}, RepeatCase{"NoNumber", "abc", 0},
                      RepeatCase{"Negative", "-2", 0}, RepeatCase{"Half", "0.5", 0}),
    [](const ::testing::TestParamInfo<RepeatCase> &info) { return std::string(info.param.name); });

// A new start drops what was still waiting, and the stop button silences the
// rest of the readings at once.
TEST_F(ReadAloudTest, StopSilencesTheRemainingReadings)
{
    SpokenTexts spoken(engine());
    window().ReadAloudTextBox->setPlainText(kShortText);
    window().RepeatCountBox->setText(QStringLiteral("3"));
    window().StartReadingButton->click();
    ASSERT_TRUE(WaitUntil([&] { return !spoken.started.isEmpty(); }, 30000));

    window().StopReadingButton->click();
    EXPECT_FALSE(engine().isSpeaking());
    EXPECT_FALSE(window().StopReadingButton->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken.started.size(), 1);
}

// However large the count, the engine holds the text once and counts the
// readings down: a count of a billion starts at once, reads on, and the stop
// button ends every reading still to come.
TEST_F(ReadAloudTest, AHugeCountIsCountedNotCopied)
{
    constexpr qint64 kBillion = 1000000000;
    SpokenTexts spoken(engine());
    window().ReadAloudTextBox->setPlainText(kShortText);
    window().RepeatCountBox->setText(QStringLiteral("1000000000"));

    QElapsedTimer clicked;
    clicked.start();
    window().StartReadingButton->click();
    EXPECT_LT(clicked.elapsed(), 2000);
    ASSERT_EQ(engine().queue().size(), 1);
    EXPECT_EQ(engine().queue()[0].text, kShortText);
    EXPECT_EQ(engine().queue()[0].times, kBillion);

    ASSERT_TRUE(WaitUntil([&] { return spoken.started.size() == 2; }, 30000));
    ASSERT_EQ(engine().queue().size(), 1);
    EXPECT_EQ(engine().pendingReadings(), kBillion - 1);

    window().StopReadingButton->click();
    EXPECT_FALSE(engine().isSpeaking());
    EXPECT_EQ(engine().pendingReadings(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken.started.size(), 2);

    // A bell, the stop button of the main window or a remote code stops all
    // playback: that ends them as well.
    window().StartReadingButton->click();
    EXPECT_EQ(engine().pendingReadings(), kBillion);
    StopAllPlayback();
    EXPECT_FALSE(engine().isSpeaking());
    EXPECT_EQ(engine().pendingReadings(), 0);
}

struct SpinCase {
    const char *name;
    const char *before;
    int step;
    int presses;
    const char *after;
};

void PrintTo(const SpinCase &c, std::ostream *os)
{
    *os << c.name;
}

class RepeatSpinnerTest : public ReadAloudTest, public ::testing::WithParamInterface<SpinCase>
{
};

TEST_P(RepeatSpinnerTest, StepsWholeCountsFromOneUpward)
{
    const SpinCase &c = GetParam();
    window().RepeatCountBox->setText(QString::fromUtf8(c.before));
    spin(c.step, c.presses);
    EXPECT_EQ(window().RepeatCountBox->text(), QString::fromUtf8(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RepeatSpinnerTest,
    ::testing::Values(
        // From 1 the down arrow writes 0 and at once 1 again, however often.
        SpinCase{"DownFromOneStaysOne", "1", -1, 3, "1"},
        SpinCase{"DownFromTwo", "2", -1, 1, "1"},
        SpinCase{"UpFromOne", "1", +1, 2, "3"},
        // Below 1 the arrows change nothing until the operator types.
        SpinCase{"UpFromZero", "0", +1, 1, "0"},
        SpinCase{"UpFromEmpty", "", +1, 1, ""},
        SpinCase{"UpFromNegative", "-2", +1, 1, "-2"},
        SpinCase{"UpFromNoNumber", "abc", +1, 1, "abc"},
        SpinCase{"FractionStepsDownAndSticks", "1.5", -1, 2, "0.5"},
        SpinCase{"FractionStepsUp", "2.5", +1, 1, "3.5"},
        SpinCase{"TextAfterTheNumber", "4次", +1, 1, "5"}),
    [](const ::testing::TestParamInfo<SpinCase> &info) { return std::string(info.param.name); });

// The file's bytes are GBK text; only a load that leaves a text enables the
// saving, and a file that cannot be read empties the box.
TEST_F(ReadAloudTest, LoadingATextFile)
{
    ReadAloudWindow &w = window();
    const QString notice = QStringLiteral("各位同学请注意：下午两点开会。");
    w.ReadAloudTextBox->setPlainText(QStringLiteral("打字的内容"));
    EXPECT_FALSE(w.SaveRecordingButton->isEnabled());

    // A cancelled dialog changes nothing.
    loadFile(QString());
    EXPECT_EQ(w.ReadAloudTextBox->toPlainText(), QStringLiteral("打字的内容"));

    loadFile(writeTextFile(QStringLiteral("通知.txt"), platform::ToGbk(notice)));
    EXPECT_EQ(w.ReadAloudTextBox->toPlainText(), notice);
    EXPECT_TRUE(w.StartReadingButton->isEnabled());
    EXPECT_TRUE(w.SaveRecordingButton->isEnabled());

    loadFile(m_dir.path() + QStringLiteral("/没有这个文件.txt"));
    EXPECT_TRUE(w.ReadAloudTextBox->toPlainText().isEmpty());
    EXPECT_TRUE(w.SaveRecordingButton->isEnabled());
}

TEST_F(ReadAloudTest, EmptyFileLeavesTheButtonsAsTheyWere)
{
    window().ReadAloudTextBox->setPlainText(QStringLiteral("打字的内容"));
    loadFile(writeTextFile(QStringLiteral("空.txt"), QByteArray()));
    EXPECT_TRUE(window().ReadAloudTextBox->toPlainText().isEmpty());
    EXPECT_FALSE(window().SaveRecordingButton->isEnabled());
}

struct RecordingCase {
    const char *name;
    const char *existingName;
};

void PrintTo(const RecordingCase &c, std::ostream *os)
{
    *os << c.name;
}

class SavedRecordingTest : public ReadAloudTest, public ::testing::WithParamInterface<RecordingCase>
{
};

// The saved recording replaces the one on disk, whatever the case of its
// name, and the next "语音朗读" bell plays the new one.
TEST_P(SavedRecordingTest, NextSpeechBellPlaysTheNewRecording)
{
    InstantPause pause;
    appState().playerControls = m_window->MediaPlayer->controls();
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("铃声"))));
    const QString oldPath = dataPath(QStringLiteral("铃声/") + QString::fromUtf8(GetParam().existingName));
    constexpr int oldSeconds = 9;
    ASSERT_TRUE(WriteToneWav(oldPath, oldSeconds));
    appState().timetableTimes = {QStringLiteral("8:00:00")};
    appState().timetableBells = {QStringLiteral("语音朗读")};
    appState().timetableTracks = {QStringLiteral("默认")};
    appState().timetableRowCount = 1;

    RingTimetableRow(1);
    EXPECT_EQ(m_window->MediaPlayer->URL(), oldPath);
    EXPECT_EQ(m_window->SeekBar->maximum(), oldSeconds);

    loadFile(writeTextFile(QStringLiteral("通知.txt"), platform::ToGbk(QStringLiteral("请到操场集合"))));
    window().SaveRecordingButton->click();
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, kSaved);
    EXPECT_EQ(m_messages.shown[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(m_messages.titles, QStringList{kSaveTitle});

    // One recording in the folder, no second file beside it, and no
    // temporary file left behind.
    EXPECT_EQ(QDir(dataPath(QStringLiteral("铃声"))).entryList(QDir::Files),
              QStringList{QString::fromUtf8(GetParam().existingName)});
    const int newSeconds = WavSeconds(oldPath);
    ASSERT_GE(newSeconds, 0);
    ASSERT_LT(newSeconds, oldSeconds);

    RingTimetableRow(1);
    EXPECT_EQ(m_window->MediaPlayer->URL(), oldPath);
    EXPECT_NEAR(m_window->SeekBar->maximum(), newSeconds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SavedRecordingTest,
    ::testing::Values(RecordingCase{"LowerCase", "语音.wav"}, RecordingCase{"UpperCase", "语音.WAV"}),
    [](const ::testing::TestParamInfo<RecordingCase> &info) { return std::string(info.param.name); });

// A recording that cannot be written is reported as such, never as saved.
TEST_F(ReadAloudTest, UnwritableRecordingIsReported)
{
    // No bell folder: nowhere to write the recording.
    loadFile(writeTextFile(QStringLiteral("通知.txt"), platform::ToGbk(QStringLiteral("集合"))));
    window().SaveRecordingButton->click();
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_NE(m_messages.shown[0].text, kSaved);
    EXPECT_TRUE(m_messages.shown[0].text.startsWith(QStringLiteral("保存失败")));
    EXPECT_EQ(m_messages.shown[0].icon, platform::MessageIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(SpeechRecordingPath()));
}

// A bell that falls due while a long text is being saved rings on time: the
// bell clock's timer ticks inside the save and the bell starts there, and
// the save completes all the same.
TEST_F(ReadAloudTest, ABellRingsOnTimeWhileALongTextIsSaved)
{
    const QDateTime bellMoment = Monday(8, 0, 0);
    TestClock clock(bellMoment.addSecs(-1));
    InstantPause pause(&clock);
    appState().playerControls = m_window->MediaPlayer->controls();
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("铃声"))));
    const QString bell = bellPath(QStringLiteral("上课"));
    ASSERT_TRUE(WriteToneWav(bell, 1.0));
    appState().timetableTimes = {QStringLiteral("8:00:00")};
    appState().timetableBells = {QStringLiteral("上课")};
    appState().timetableTracks = {QStringLiteral("默认")};
    for (int w = 1; w <= 7; ++w)
        appState().timetableWeekdays[size_t(w)] = {QStringLiteral("是")};
    appState().timetableRowCount = 1;
    m_window->TimetableListGrid->setGridRowCount(2);
    m_window->BellClockTimer->setAlarm(std::make_unique<EagerAlarm>(clock, bellMoment));

    // The bell's sound starts, then the bell pauses: was the save still
    // under way by then?
    bool saving = false;
    std::optional<bool> rangWhileSaving;
    pause.hook = [&](int) {
        if (!rangWhileSaving && m_window->MediaPlayer->URL() == bell)
            rangWhileSaving = saving;
    };

    // A minute of speech, which takes a while to render.
    const QString sentence = QStringLiteral("各位同学请注意，今天下午两点在操场集合，请准时到达。");
    loadFile(writeTextFile(QStringLiteral("通知.txt"), platform::ToGbk(sentence.repeated(10))));
    m_window->BellClockTimer->setPeriod(1000);
    saving = true;
    window().SaveRecordingButton->click();
    saving = false;
    m_window->BellClockTimer->setPeriod(0);

    EXPECT_EQ(rangWhileSaving, true) << "the bell waited for the save";
    EXPECT_EQ(appState().lastRungRow, 1);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, kSaved);
    EXPECT_GT(WavSeconds(SpeechRecordingPath()), 30);
}

// The window closed while its save is under way: the save completes and says
// so.
TEST_F(ReadAloudTest, ClosingTheWindowDuringASaveIsHarmless)
{
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("铃声"))));
    const QString sentence = QStringLiteral("各位同学请注意，今天下午两点在操场集合，请准时到达。");
    loadFile(writeTextFile(QStringLiteral("通知.txt"), platform::ToGbk(sentence.repeated(10))));
    bool gone = false;
    QObject::connect(&window(), &QObject::destroyed, m_window.get(), [&] { gone = true; });
    QTimer::singleShot(0, m_window.get(), [] {
        readAloudWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    window().SaveRecordingButton->click();
    EXPECT_TRUE(gone);
    EXPECT_EQ(readAloudWindow(), nullptr);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, kSaved);
    EXPECT_GT(WavSeconds(SpeechRecordingPath()), 30);
}

TEST_F(ReadAloudTest, SavingAnEmptyTextDoesNothing)
{
    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("铃声"))));
    loadFile(writeTextFile(QStringLiteral("通知.txt"), platform::ToGbk(QStringLiteral("集合"))));
    window().ReadAloudTextBox->clear();
    window().SaveRecordingButton->click();
    EXPECT_TRUE(m_messages.shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SpeechRecordingPath()));
}

// With no forecast to hand (no weather host), the reading stops, nothing is
// spoken and the stop button is enabled.
TEST_F(ReadAloudTest, WeatherButtonWithoutForecastOnlyStops)
{
    window().ReadAloudTextBox->setPlainText(kShortText);
    window().RepeatCountBox->setText(QStringLiteral("3"));
    window().StartReadingButton->click();
    window().StopReadingButton->setEnabled(false);

    window().WeatherReadButton->click();
    EXPECT_FALSE(engine().isSpeaking());
    EXPECT_TRUE(window().StopReadingButton->isEnabled());
}

// Closing the window silences whatever the engine says, a forecast bell's
// speech included; the engine speaks again afterwards.
TEST_F(ReadAloudTest, ClosingTheWindowSilencesTheEngine)
{
    engine().speak(QStringLiteral("今天晴，气温二十度"));
    ASSERT_TRUE(engine().isSpeaking());
    window().close();
    EXPECT_FALSE(engine().isSpeaking());
    EXPECT_EQ(readAloudWindow(), nullptr);

    SpokenTexts spoken(engine());
    engine().speak(kShortText);
    ASSERT_TRUE(WaitUntil([&] { return !engine().isSpeaking(); }, 30000));
    EXPECT_EQ(spoken.started, QStringList{kShortText});
}
