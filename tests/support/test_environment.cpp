// The test programs' own environment: what a test takes from the shell that
// starts it, and when a new run of a test counts.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>

extern char **environ;

namespace {

// Tells a new run how to end.
constexpr char kEnding[] = "VEMRA_TEST_ENDING";

} // namespace

// A school's exported installation variables (its real relay board, its
// audio output, its time server) reach no test: the test process drops them
// at its start, keeping those a new run was given. The process here is
// started as ctest would start it under such a shell, as a new run of this
// test given one variable; it names the VEMRA_ variables it has.
TEST(TestEnvironment, TheShellsInstallationVariablesReachNoTest)
{
    const QByteArray saying = "installation variables: ";
    if (IsNewRun()) {
        QByteArrayList seen;
        for (char **entry = environ; *entry; ++entry) {
            if (qstrncmp(*entry, "VEMRA_", 6) == 0 && qstrncmp(*entry, "VEMRA_CONFIG=", 13) != 0)
                seen.append(*entry);
        }
        std::sort(seen.begin(), seen.end());
        std::printf("%s%s\n", saying.constData(), seen.join(' ').constData());
        return;
    }
    const QByteArray test = "TestEnvironment.TheShellsInstallationVariablesReachNoTest";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VEMRA_RELAY_DEVICE"), QStringLiteral("/dev/ttyS{index}"));
    environment.insert(QStringLiteral("VEMRA_AUDIO_OUTPUT"), QStringLiteral("pulse"));
    environment.insert(QStringLiteral("VEMRA_TIME_SERVER"), QStringLiteral("time.school.example"));
    environment.insert(QStringLiteral("VEMRA_HELP_VIEWER"), QStringLiteral("/bin/true"));
    environment.insert(QStringLiteral("VEMRA_TEST_RUN"), QString::fromUtf8(test));
    environment.insert(QStringLiteral("VEMRA_TEST_GIVEN"), QStringLiteral("VEMRA_HELP_VIEWER"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test)});
    ASSERT_TRUE(run.waitForFinished(60000));
    const TestRun ended{true, run.exitCode(), run.readAll()};
    ASSERT_EQ(ended.exitCode, 0) << ended.output.constData();
    EXPECT_EQ(ended.said(saying).toStdString(),
              "VEMRA_AUDIO_OUTPUT=null VEMRA_HELP_VIEWER=/bin/true VEMRA_TEST_GIVEN=VEMRA_HELP_VIEWER VEMRA_TEST_RUN="
                  + test.toStdString())
        << ended.output.constData();
}

// A new run counts only when its own report says that its test ran and
// passed: a skip, or a shard that leaves it nothing to run, exits 0 as well.
TEST(TestEnvironment, ANewRunCountsOnlyWhenItsTestRanAndPassed)
{
    if (IsNewRun()) {
        const QByteArray ending = qgetenv(kEnding);
        if (ending == "skip")
            GTEST_SKIP() << "skipped as the parent asked";
        if (ending == "fail")
            ADD_FAILURE() << "failed as the parent asked";
        return;
    }
    const struct {
        const char *what;
        EnvironmentChanges changes;
        int exitCode;
        bool passed;
    } cases[] = {
        {"passes", {{kEnding, "pass"}}, 0, true},
        {"skips", {{kEnding, "skip"}}, 0, false},
        {"fails", {{kEnding, "fail"}}, 1, false},
        {"runs no test", {{kEnding, "pass"}, {"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "1"}}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TestRun run = RunCurrentTestAgain(c.changes);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.constData();
        EXPECT_EQ(run.passed, c.passed) << run.output.constData();
    }
}

// A new run that asks for a new run of its own is refused with a failure.
// (Were it not, the run it started, told so, would end at once.)
TEST(TestEnvironment, ANewRunStartsNoNewRunOfItsOwn)
{
    if (IsNewRun()) {
        if (qEnvironmentVariableIsSet("VEMRA_TEST_NESTED"))
            return;
        static TestRun nested;
        EXPECT_NONFATAL_FAILURE(nested = RunCurrentTestAgain({{"VEMRA_TEST_NESTED", "1"}}),
                                "starts no new run of its own");
        EXPECT_FALSE(nested.finished);
        return;
    }
    const TestRun run = RunCurrentTestAgain({});
    EXPECT_TRUE(run.passed) << run.outcome().constData() << ":\n" << run.output.constData();
}
