/*
 * Drives the data tool's command line the way a shell would, then inspects what it leaves behind.
 * The "init" command must build a data folder that the loaders read without complaint. That folder
 * holds GBK settings, a database keyed with the installation password, audible bell sounds and two
 * music files. The "password" command re-keys the database and the installation setting together.
 * Every refusal, whether a folder already holding data, a bad password or an unknown command, must
 * leave files and setting unchanged. MP3 output is checked by decoding it with LAME.
 */
#include "datatool/DataTool.h"

#include "datatool/SampleData.h"
#include "datatool/ToneWriter.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "platform/InstallSettings.h"
#include "state/TimetableDatabase.h"
#include "support/FolderSnapshot.h"
#include "support/Recorders.h"
#include "support/SystemFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <lame/lame.h>

#include <vector>

namespace {

// Execute bits are ignored; a missing file counts as failing.
bool OwnerOnly(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return QFileInfo::exists(path) && (QFileInfo(path).permissions() & others) == 0;
}

struct Decoded {
    double seconds = 0;
    int peak = 0;
};

// Decodes an MP3 file with LAME's own decoder: its length and loudest sample.
Decoded DecodeMp3(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    hip_t hip = hip_decode_init();
    // Room for 20 seconds per channel at 44,100 samples a second; longer files are cut short,
    // which is enough for the few-second sounds tested.
    std::vector<short> left(44100 * 20), right(44100 * 20);
    mp3data_struct header{};
    // Fed in pieces, each followed by calls without new data until the
    // decoder has given out every frame it holds.
    int samples = 0;
    for (qsizetype at = 0; at < bytes.size() && samples >= 0; at += 1024) {
        auto *piece = reinterpret_cast<unsigned char *>(bytes.data() + at);
        size_t length = size_t(std::min<qsizetype>(1024, bytes.size() - at));
        for (;;) {
            // Decoding stops once fewer than 4096 slots remain, leaving room for a frame's output
            // without writing past the buffer.
            if (left.size() - size_t(samples) < 4096)
                break;
            const int n = hip_decode1_headers(hip, piece, length, left.data() + samples,
                                              right.data() + samples, &header);
            // Later calls pass no new bytes, so the same piece is never fed twice; they only drain
            // frames the decoder still holds.
            length = 0;
            if (n <= 0)
                break;
            samples += n;
        }
    }
    hip_decode_exit(hip);
    Decoded result;
    // An undecodable or missing file yields zero length and zero peak, which the callers' lower
    // bounds reject.
    if (samples <= 0 || header.samplerate <= 0)
        return result;
    // For example, 132,300 samples at 44,100 Hz give 3.0 seconds.
    result.seconds = double(samples) / header.samplerate;
    for (int i = 0; i < samples; ++i)
        result.peak = std::max(result.peak, std::abs(int(left[i])));
    return result;
}

class DataToolTest : public SystemFixture
{
protected:
    int run(const QStringList &args)
    {
        // argv[0] is the program name, as a real command line would have it; the arguments follow
        // in the local 8-bit encoding.
        QList<QByteArray> bytes = {QByteArray("vemra-data")};
        for (const QString &arg : args)
            bytes.append(arg.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        // The QByteArray list owns the strings argv points into, so it must outlive the call. The
        // null entry ends argv as main's does, and the count leaves it out.
        argv.push_back(nullptr);
        return RunDataTool(int(bytes.size()), argv.data());
    }

    QString password() const { return platform::InstallSetting(QStringLiteral("database_password")); }

    bool opens(const QString &dir, const QString &password) const
    {
        platform::DbConnection connection;
        // True only if sys.mdb in that folder opens with that password.
        return connection.open(dir + QStringLiteral("/sys.mdb"), password);
    }

    QString folder(const QString &name) const { return m_dir.filePath(name); }
};

TEST_F(DataToolTest, InitMakesADataFolderThatLoads)
{
    // A nested folder with a non-ASCII name checks that init creates parents and copes with such
    // paths.
    const QString dir = folder(QStringLiteral("schools/一中"));
    // The installation has no password yet, so init must make one.
    ASSERT_TRUE(password().isEmpty());
    ASSERT_EQ(run({QStringLiteral("init"), dir}), 0);

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{7}$")).match(password()).hasMatch())
        << password().toStdString();
    EXPECT_TRUE(OwnerOnly(platform::InstallSettingsPath()));
    EXPECT_TRUE(OwnerOnly(dir + QStringLiteral("/week.ini")));
    EXPECT_TRUE(OwnerOnly(dir + QStringLiteral("/sys.mdb")));

    // Reads a key of section "week" in week.ini, which init writes in GBK.
    const auto setting = [&](const char *key) {
        return platform::ReadIniValue(dir + QStringLiteral("/week.ini"), QStringLiteral("week"),
                                      QString::fromUtf8(key), platform::IniEncoding::Gbk);
    };
    EXPECT_EQ(setting("标题"), QStringLiteral("XX学校铃声系统"));
    EXPECT_EQ(setting("打铃状态"), QStringLiteral("1"));
    EXPECT_EQ(setting("随机"), QStringLiteral("否"));
    EXPECT_EQ(setting("skin"), QStringLiteral("3"));

    for (const QString &sound : {QStringLiteral("铃声/上课.mp3"), QStringLiteral("铃声/下课.mp3"),
                                 QStringLiteral("铃声/预备.mp3"), QStringLiteral("升旗音乐.mp3")}) {
        const Decoded decoded = DecodeMp3(dir + u'/' + sound);
        // The bounds catch both empty and runaway encodings; the peak check catches a file that
        // decodes to silence.
        EXPECT_GE(decoded.seconds, 2.0) << sound.toStdString();
        EXPECT_LE(decoded.seconds, 4.5) << sound.toStdString();
        EXPECT_GT(decoded.peak, 3000) << sound.toStdString() << " is not silent";
    }
    EXPECT_EQ(QDir(dir + QStringLiteral("/音乐")).entryList(QDir::Files).size(), 2);

    RecordingMessageBox messages;
    appState().dataDir = dir;
    LoadStationList();
    LoadTimetable();
    const AppState &s = appState();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(s.stationNames.size(), 2);
    ASSERT_EQ(s.timetableRowCount, datatool::SampleTimetable().size());
    // The loaded times must already be in ascending order.
    QStringList sorted = s.timetableTimes;
    sorted.sort();
    EXPECT_EQ(s.timetableTimes, sorted);
    for (int r = 0; r < s.timetableRowCount; ++r) {
        // Every bell the timetable names must have its sound file in 铃声.
        EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/铃声/") + s.timetableBells[r] + QStringLiteral(".mp3")));
        EXPECT_EQ(s.timetableTracks[r], QStringLiteral("默认"));
        for (int w = 1; w <= 7; ++w)
            EXPECT_EQ(s.timetableWeekdays[w][r], w == 1 || w == 7 ? QStringLiteral("否") : QStringLiteral("是"));
    }
}

TEST_F(DataToolTest, InitKeysTheDatabaseWithAnExistingPassword)
{
    // An existing password is reused, not replaced.
    ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("database_password"), QStringLiteral("1357924")));
    const QString dir = folder(QStringLiteral("data"));
    ASSERT_EQ(run({QStringLiteral("init"), dir}), 0);
    EXPECT_EQ(password(), QStringLiteral("1357924"));
    EXPECT_TRUE(opens(dir, QStringLiteral("1357924")));
}

TEST_F(DataToolTest, InitRefusesAFolderThatHoldsDataAndChangesNothing)
{
    struct Case {
        const char *name;
        const char *entry;
        bool isFolder;
    };
    // Any one of these entries alone marks the folder as holding data; each case uses a fresh
    // folder.
    const Case cases[] = {{"settings", "week.ini", false},
                          {"database", "sys.mdb", false},
                          {"bell folder", "铃声", true},
                          {"anthem", "升旗音乐.mp3", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = folder(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString entry = dir + u'/' + QString::fromUtf8(c.entry);
        if (c.isFolder) {
            ASSERT_TRUE(QDir().mkpath(entry));
        } else {
            QFile file(entry);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the operator's own");
        }
        const FolderSnapshot before = Snapshot(dir);

        EXPECT_NE(run({QStringLiteral("init"), dir}), 0);
        EXPECT_TRUE(Snapshot(dir) == before);
        // A refused init must not write the installation settings either.
        EXPECT_FALSE(QFileInfo::exists(platform::InstallSettingsPath())) << "no password written";
    }
}

TEST_F(DataToolTest, PasswordChangeKeepsTheDataUnderTheNewPasswordOnly)
{
    const QString dir = folder(QStringLiteral("data"));
    ASSERT_EQ(run({QStringLiteral("init"), dir}), 0);
    const QString old = password();
    // Picks whichever fixed password differs from the generated one, so the change is real.
    const QString newPassword = old == QStringLiteral("7654321") ? QStringLiteral("1234567")
                                                                 : QStringLiteral("7654321");

    ASSERT_EQ(run({QStringLiteral("password"), dir, newPassword}), 0);
    EXPECT_EQ(password(), newPassword);
    EXPECT_FALSE(opens(dir, old));
    EXPECT_TRUE(opens(dir, newPassword));
    EXPECT_TRUE(OwnerOnly(dir + QStringLiteral("/sys.mdb")));
    // Init leaves week.ini, sys.mdb and 升旗音乐.mp3 at the top level, so a fourth file would be a
    // leftover copy of the database.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3) << "no copy left behind";

    RecordingMessageBox messages;
    appState().dataDir = dir;
    LoadStationList();
    LoadTimetable();
    EXPECT_EQ(appState().timetableRowCount, datatool::SampleTimetable().size());

    // Without NEW a random password of 7 digits is made.
    ASSERT_EQ(run({QStringLiteral("password"), dir}), 0);
    EXPECT_NE(password(), newPassword);
    EXPECT_TRUE(opens(dir, password()));
}

TEST_F(DataToolTest, RefusedPasswordChangeLeavesFileAndSettingAlone)
{
    const QString dir = folder(QStringLiteral("data"));
    ASSERT_EQ(run({QStringLiteral("init"), dir}), 0);
    const QString current = password();
    const FolderSnapshot before = Snapshot(dir);

    // Five digits, a letter, and a folder that does not exist are each refused.
    EXPECT_NE(run({QStringLiteral("password"), dir, QStringLiteral("12345")}), 0);
    EXPECT_NE(run({QStringLiteral("password"), dir, QStringLiteral("12a4567")}), 0);
    EXPECT_NE(run({QStringLiteral("password"), folder(QStringLiteral("nowhere")),
                   QStringLiteral("7654321")}),
              0);
    EXPECT_EQ(password(), current);

    // An installation password that does not open the file.
    const QString wrong = current == QStringLiteral("1111111") ? QStringLiteral("2222222")
                                                               : QStringLiteral("1111111");
    ASSERT_TRUE(platform::WriteInstallSetting(QStringLiteral("database_password"), wrong));
    // The tool cannot open the file with the stored password, so it must refuse before rewriting
    // anything.
    EXPECT_NE(run({QStringLiteral("password"), dir, QStringLiteral("7654321")}), 0);
    EXPECT_EQ(password(), wrong);
    EXPECT_TRUE(Snapshot(dir) == before);
}

TEST_F(DataToolTest, UnknownCommandShowsUsage)
{
    // Exit code 2 means usage; the unknown command must not create its folder.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({QStringLiteral("format"), folder(QStringLiteral("x"))}), 2);
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("x"))));
}

TEST_F(DataToolTest, ToneWriterRefusesNothingToWrite)
{
    // An empty tone list is refused without leaving a file behind.
    EXPECT_FALSE(datatool::WriteTonesMp3(folder(QStringLiteral("none.mp3")), {}));
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("none.mp3"))));
    ASSERT_TRUE(datatool::WriteToneMp3(folder(QStringLiteral("one.mp3")), 1.0, 660));
    // The tolerance absorbs MP3's whole-frame granularity.
    EXPECT_NEAR(DecodeMp3(folder(QStringLiteral("one.mp3"))).seconds, 1.0, 0.15);
}

} // namespace
