// The real programs, started as a school's IT person starts them: vemra-data
// makes the data folder, vemra runs in it.
#include "platform/ProcessList.h"
#include "support/PtyPair.h"
#include "support/RelayBoard.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("VEMRA_CONFIG"), m_dir.filePath(QStringLiteral("vemra.conf")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("VEMRA_AUDIO_OUTPUT"), QStringLiteral("null"));
        m_env.insert(QStringLiteral("VEMRA_RELAY_DEVICE"), RelayDevicePattern(m_dir.path()));
        m_env.remove(QStringLiteral("VEMRA_WEATHER_MAIN_HOST"));
        m_env.remove(QStringLiteral("VEMRA_DATABASE_PASSWORD"));

        QProcess init;
        init.setProcessEnvironment(m_env);
        init.start(QStringLiteral(VEMRA_DATA_PROGRAM), {QStringLiteral("init"), dataDir()});
        ASSERT_TRUE(init.waitForFinished(60000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    }

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    void start(QProcess &program, const QString &executable = QStringLiteral(VEMRA_PROGRAM))
    {
        program.setProcessEnvironment(m_env);
        program.setWorkingDirectory(dataDir());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(executable, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(ProgramTest, SecondInstanceEndsSilentlyAndTheFirstEndsCleanlyOnSigterm)
{
    // The guard counts every process of the name on the machine.
    if (platform::RunningExecutableNames().contains(QStringLiteral("vemra")))
        GTEST_SKIP() << "another vemra runs on this machine; the guard would end both programs";

    // The sample settings name COM port 1; its relay board is this pty, and
    // the load's state query "C" on it shows the first program is past its
    // single-instance guard.
    PtyPair board(RelayBoardLink(m_dir.path(), 1));
    ASSERT_TRUE(board.isPlugged());

    QProcess first;
    start(first);
    ASSERT_EQ(board.read(1, 60000), QByteArray("C"));

    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// The start-up gives Qt's own texts (the message boxes' buttons, the file
// dialogs) in Chinese, on a machine whose locale is English: the probe is the
// program's start-up, which looks at the standard buttons once it runs.
TEST_F(ProgramTest, StartUpGivesQtsStandardButtonsInChinese)
{
    // The load's guard ends a program that finds two of the name running.
    if (platform::RunningExecutableNames().count(QStringLiteral("vemra")) >= 2)
        GTEST_SKIP() << "two vemra run on this machine; the guard would end the start-up";

    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    m_env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    m_env.remove(QStringLiteral("LANGUAGE"));
    QProcess probe;
    start(probe, QStringLiteral(VEMRA_STARTUP_PROBE));
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()), QStringLiteral("确定\n取消\n"));
}
