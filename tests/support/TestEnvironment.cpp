#include "support/TestEnvironment.h"

#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Names the test that a new run runs; its presence makes the run a new one.
constexpr char kRunVariable[] = "VEMRA_TEST_RUN";
// The variables that the new run was given, which the start keeps.
constexpr char kGivenVariable[] = "VEMRA_TEST_GIVEN";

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
    const QList<QByteArray> given = qgetenv(kGivenVariable).split(',');
    const auto set = [&given](const char *name, const QByteArray &value) {
        if (!given.contains(QByteArray(name)))
            setenv(name, value.constData(), 1);
    };
    const auto setDefault = [](const char *name, const char *value) {
        if (!qEnvironmentVariableIsSet(name))
            setenv(name, value, 1);
    };
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("VEMRA_AUDIO_OUTPUT", "null");
    const QString folder = TestProcessFolder();
    set("VEMRA_CONFIG", (folder + QStringLiteral("/vemra.conf")).toUtf8());
    set("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
    for (const Declared &variable : DeclaredVariables())
        set(variable.name, variable.value());
}

bool IsNewRun()
{
    return qgetenv(kRunVariable) == CurrentTestName();
}

TestRun RunCurrentTestAgain(const EnvironmentChanges &changes, int timeoutMs)
{
    const QByteArray test = CurrentTestName();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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

    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromUtf8(test)});
    TestRun result;
    // Through the event loop, so that the servers of this test answer it.
    result.finished = WaitUntil([&run] { return run.state() == QProcess::NotRunning; }, timeoutMs);
    if (!result.finished) {
        run.kill();
        run.waitForFinished();
    }
    result.exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.output = run.readAll();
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

bool RunsWith(const EnvironmentChanges &changes)
{
    if (IsNewRun())
        return true;
    const TestRun run = RunCurrentTestAgain(changes);
    EXPECT_TRUE(run.finished && run.exitCode == 0)
        << "the new run " << (run.finished ? "failed" : "did not end") << ":\n"
        << run.output.constData();
    return false;
}
