// The workbook reader's own bounds, seen from outside it: its processor time
// is limited, and it ends with the program that started it.

#include "platform/WorkbookReading.h"

#include "support/TestEnvironment.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A workbook that is never ready: the reader waits in its open of the pipe
// for a writer that never comes, as it would on a slow disk or share.
QString MakeSlowWorkbook(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("slow.xlsx"));
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// The process whose command line names `path`, the reader reading it; 0 when
// none is running.
pid_t ReaderOf(const QString &path)
{
    const QByteArray wanted = QFile::encodeName(path);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const pid_t pid = entry.toInt(&isProcess);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (isProcess && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().split('\0').contains(wanted))
            return pid;
    }
    return 0;
}

// Gone, or ended and not yet reaped by whichever process took it over.
bool Ended(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) == "Z";
}

// The reader's processor time is bounded, a few seconds past its time limit:
// a reader that outlives its timer still ends.
TEST(WorkbookReading, TheReaderHasAProcessorTimeLimit)
{
    QTemporaryDir dir;
    const QString workbook = MakeSlowWorkbook(dir);
    bool done = false;
    auto *reading = new platform::WorkbookReading(workbook, 10, [&](const platform::SheetReading &) { done = true; });
    pid_t reader = 0;
    ASSERT_TRUE(WaitUntil([&] { return (reader = ReaderOf(workbook)) != 0; }));

    QFile limits(QStringLiteral("/proc/%1/limits").arg(reader));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    QByteArray cpu;
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max cpu time"))
            cpu = line.simplified();
    }
    delete reading;
    // "Max cpu time <soft> <hard> seconds"
    const QList<QByteArray> fields = cpu.split(' ');
    ASSERT_EQ(fields.size(), 6) << cpu.toStdString();
    const int soft = fields[3].toInt();
    const int hard = fields[4].toInt();
    EXPECT_GT(soft, platform::kWorkbookReadingTimeLimitMs / 1000) << cpu.toStdString();
    EXPECT_LE(soft, platform::kWorkbookReadingTimeLimitMs / 1000 + 5) << cpu.toStdString();
    EXPECT_GE(hard, soft) << cpu.toStdString();
    EXPECT_LE(hard, soft + 5) << cpu.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Ended(reader); })) << "the reader outlived its reading";
    EXPECT_FALSE(done);
}

// A program that ends while its reader reads (退出 ends through std::exit,
// which stops no reader) takes the reader with it. The program here is a new
// run of this test, which starts a reader on a workbook that never becomes
// ready, names it and exits. Ended through std::exit, the run writes no
// report of its own: the reader it names shows that its test ran.
TEST(WorkbookReading, TheReaderEndsWithTheProgramThatStartedIt)
{
    if (IsNewRun()) {
        const QString workbook = qEnvironmentVariable("VEMRA_TEST_SLOW_WORKBOOK");
        ASSERT_FALSE(workbook.isEmpty());
        // Left running, as a reading is when the program ends.
        new platform::WorkbookReading(workbook, 10, [](const platform::SheetReading &) {});
        pid_t reader = 0;
        ASSERT_TRUE(WaitUntil([&] { return (reader = ReaderOf(workbook)) != 0; }));
        std::printf("reader %d\n", int(reader));
        std::fflush(stdout);
        std::exit(0);
    }
    QTemporaryDir dir;
    const QString workbook = MakeSlowWorkbook(dir);
    const TestRun program = RunCurrentTestAgain({{"VEMRA_TEST_SLOW_WORKBOOK", workbook.toUtf8()}}, 30000);
    ASSERT_TRUE(program.finished);
    const pid_t reader = program.said("reader ").toInt();
    ASSERT_EQ(program.exitCode, 0) << program.output.constData();
    ASSERT_GT(reader, 0) << "the program named no reader";

    const bool ended = WaitUntil([&] { return Ended(reader); });
    if (!ended)
        ::kill(reader, SIGKILL);
    EXPECT_TRUE(ended) << "the reader outlived its program";
}

} // namespace
