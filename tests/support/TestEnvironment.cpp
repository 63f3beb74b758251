#include "support/TestEnvironment.h"

#include "support/Wait.h"

#include "platform/InstallSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

extern char **environ;

namespace {

// Names the test that a new run runs; its presence makes the run a new one.
constexpr char kRunVariable[] = "VEMRA_TEST_RUN";
// The variables that the new run was given, which the start keeps.
constexpr char kGivenVariable[] = "VEMRA_TEST_GIVEN";
// What every installation setting's variable begins with: a school exports
// them for its program, and its relay board is the real amplifier.
constexpr char kInstallationPrefix[] = "VEMRA_";
// A shard of the starting run's would leave a new run nothing to run.
constexpr const char *kShardVariables[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"};

struct Declared
{
    const char *name;
    QByteArray (*value)();
};

std::vector<Declared> &DeclaredVariables()
{
    static std::vector<Declared> variables;
    return variables;
}

QTemporaryDir &ProcessFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vemra-test-XXXXXX"));
    return folder;
}

QByteArray CurrentTestName()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? QByteArray(test->test_suite_name()) + '.' + test->name() : QByteArray();
}

// The inherited installation variables that no test may see: all but those
// a new run was given and the new run's own two. Collected before any is
// removed, as a removal may move the array.
QByteArrayList InheritedInstallationVariables(const QByteArrayList &given)
{
    QByteArrayList names;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        const QByteArray name = variable.left(variable.indexOf('='));
        if (name.startsWith(kInstallationPrefix) && !given.contains(name) && name != kRunVariable
            && name != kGivenVariable)
            names.append(name);
    }
    return names;
}

// Each test leaves the next one of its process an empty installation file.
// The file goes once the test's fixture is gone: a fixture member that puts
// a setting back as it is destroyed writes it after the fixture's TearDown.
class InstallationFileRemover : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { QFile::remove(platform::InstallSettingsPath()); }
};

// Whether a new run's own report says that exactly `test` ran and passed: a
// run that skipped it, or that a filter left nothing to run, exits 0 too.
bool ReportsOnePass(const QString &reportPath, const QByteArray &test)
{
    QFile file(reportPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray suites = report.value(QStringLiteral("testsuites")).toArray();
    if (suites.size() != 1)
        return false;
    const QJsonObject suite = suites[0].toObject();
    const QJsonArray tests = suite.value(QStringLiteral("testsuite")).toArray();
    if (tests.size() != 1)
        return false;
    const QJsonObject only = tests[0].toObject();
    const QString name =
        suite.value(QStringLiteral("name")).toString() + u'.' + only.value(QStringLiteral("name")).toString();
    return name == QString::fromUtf8(test) && only.value(QStringLiteral("status")) == QStringLiteral("RUN")
           && only.value(QStringLiteral("result")) == QStringLiteral("COMPLETED")
           && !only.contains(QStringLiteral("failures"));
}

} // namespace

QString TestProcessFolder()
{
    return ProcessFolder().path();
}

StartVariable::StartVariable(const char *name, QByteArray (*value)())
{
    DeclaredVariables().push_back({name, value});
}

void PrepareTestEnvironment()
{
    // Reads only, before any write: the names a new run was given.
    const QByteArrayList given = qgetenv(kGivenVariable).split(',');
    for (const QByteArray &name : InheritedInstallationVariables(given))
        unsetenv(name.constData());
    const auto set = [&given](const char *name, const QByteArray &value) {
        if (!given.contains(QByteArray(name)))
            setenv(name, value.constData(), 1);
    };
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Whatever output the shell names: the position tests count on the
    // null output's buffer.
    set("VEMRA_AUDIO_OUTPUT", "null");
    const QString folder = TestProcessFolder();
    set("VEMRA_CONFIG", (folder + QStringLiteral("/vemra.conf")).toUtf8());
    set("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
    for (const Declared &variable : DeclaredVariables())
        set(variable.name, variable.value());
}

void ListenToTests()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new InstallationFileRemover);
}

bool IsNewRun()
{
    return qgetenv(kRunVariable) == CurrentTestName();
}

TestRun RunCurrentTestAgain(const EnvironmentChanges &changes, int timeoutMs)
{
    TestRun result;
    if (qEnvironmentVariableIsSet(kRunVariable)) {
        ADD_FAILURE() << "a new run of a test starts no new run of its own";
        return result;
    }
    const QByteArray test = CurrentTestName();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *shard : kShardVariables)
        environment.remove(QString::fromLatin1(shard));
    QByteArrayList names;
    for (const auto &[name, value] : changes) {
        if (value)
            environment.insert(QString::fromUtf8(name), QString::fromUtf8(*value));
        else
            environment.remove(QString::fromUtf8(name));
        names.append(name);
    }
    environment.insert(QString::fromLatin1(kRunVariable), QString::fromUtf8(test));
    environment.insert(QString::fromLatin1(kGivenVariable), QString::fromUtf8(names.join(',')));

    // One run at a time, and its report goes once it has been read.
    const QString report = TestProcessFolder() + QStringLiteral("/new-run.json");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test), QStringLiteral("--gtest_output=json:") + report});
    // Through the event loop, so that the servers of this test answer it.
    result.finished = WaitUntil([&run] { return run.state() == QProcess::NotRunning; }, timeoutMs);
    if (!result.finished) {
        run.kill();
        run.waitForFinished();
    }
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.output = run.readAll();
    result.passed = result.finished && result.exitCode == 0 && ReportsOnePass(report, test);
    QFile::remove(report);
    return result;
}

QByteArray TestRun::said(const QByteArray &start) const
{
    QByteArray line;
    for (const QByteArray &each : output.split('\n')) {
        if (each.startsWith(start))
            line = each.mid(start.size());
    }
    return line;
}

QByteArray TestRun::outcome() const
{
    if (!finished)
        return "the new run did not end";
    if (exitCode != 0)
        return "the new run failed";
    if (!passed)
        return "the new run did not run its test to a pass";
    return "the new run passed";
}

bool RunsWith(const EnvironmentChanges &changes)
{
    if (IsNewRun())
        return true;
    const TestRun run = RunCurrentTestAgain(changes);
    EXPECT_TRUE(run.passed) << run.outcome().constData() << ":\n" << run.output.constData();
    return false;
}
