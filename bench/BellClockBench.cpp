// vemra-bench-bell-clock: runs the real program on a timetable with a row
// every two seconds and measures, from the bytes its relay board receives,
// whether every row rings exactly once and how soon after the start of its
// second each lead power-on goes out.

#include "BenchDataFolder.h"
#include "BenchReport.h"
#include "RelayCapture.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Time for the program to start and load before the first row's lead.
constexpr int kWarmUpSeconds = 12;
constexpr int kRowSpacingSeconds = 2;
// The last row's switch-off comes a second after it.
constexpr int kTailSeconds = 3;

struct Options {
    double minutes = 3;
    int leadSeconds = 1;
    QString program = QStringLiteral(VEMRA_PROGRAM);
    QString dataTool = QStringLiteral(VEMRA_DATA_PROGRAM);
    bool keep = false;
};

void Print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString Usage()
{
    return QStringLiteral(
        "usage: vemra-bench-bell-clock [--minutes M] [--lead S] [--program PATH]\n"
        "                              [--data-tool PATH] [--keep]\n"
        "  Runs vemra (offscreen, null audio) on a fresh data folder whose timetable\n"
        "  has a row every 2 s for M minutes (default 3), with an amplifier lead of\n"
        "  S seconds (default 1) and the relay board on a pty, then prints the rows\n"
        "  due, rung, missed and rung twice, and the delay of each lead \"B\" after\n"
        "  its second began. --keep leaves the temporary folder (data, vemra.log).\n"
        "  Exit code 0 when every row rang exactly once, 1 otherwise, 2 on a setup\n"
        "  failure.\n");
}

bool ParseOptions(int argc, char **argv, Options *options)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        bool ok = true;
        if (arg == QStringLiteral("--minutes")) {
            options->minutes = value.toDouble(&ok);
            ok = ok && options->minutes > 0;
            ++i;
        } else if (arg == QStringLiteral("--lead")) {
            options->leadSeconds = value.toInt(&ok);
            ok = ok && options->leadSeconds >= 0 && options->leadSeconds < kWarmUpSeconds;
            ++i;
        } else if (arg == QStringLiteral("--program")) {
            options->program = value;
            ok = !value.isEmpty();
            ++i;
        } else if (arg == QStringLiteral("--data-tool")) {
            options->dataTool = value;
            ok = !value.isEmpty();
            ++i;
        } else if (arg == QStringLiteral("--keep")) {
            options->keep = true;
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Starts the program in `dataDir` (its data folder is its current
// directory), its output going to `logPath`. Returns its process id, or -1.
pid_t StartProgram(const QString &program, const QString &dataDir, const QString &logPath)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray dir = QFile::encodeName(dataDir);
    const QByteArray log = QFile::encodeName(logPath);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
    }
    if (::chdir(dir.constData()) == 0)
        ::execl(path.constData(), path.constData(), static_cast<char *>(nullptr));
    std::_Exit(127);
}

// Ends the program as a desktop session would, and after five seconds for good.
void StopProgram(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        Print(stderr, Usage());
        return 2;
    }

    QTemporaryDir work;
    if (!work.isValid()) {
        Print(stderr, QStringLiteral("cannot make a temporary folder\n"));
        return 2;
    }
    work.setAutoRemove(!options.keep);
    const QString dataDir = work.path() + QStringLiteral("/data");
    const QString logPath = work.path() + QStringLiteral("/vemra.log");
    // The program, vemra-data and this benchmark share one installation file.
    qputenv("VEMRA_CONFIG", (work.path() + QStringLiteral("/vemra.conf")).toUtf8());
    qunsetenv("VEMRA_DATABASE_PASSWORD");
    qputenv("VEMRA_RELAY_DEVICE", (work.path() + QStringLiteral("/relay-{n}")).toUtf8());
    qputenv("VEMRA_AUDIO_OUTPUT", "null");
    qputenv("QT_QPA_PLATFORM", "offscreen");

    RelayCapture relay(work.path() + QStringLiteral("/relay-1"));
    if (!relay.isReady()) {
        Print(stderr, QStringLiteral("cannot make the pty for the relay board\n"));
        return 2;
    }

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime first = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + kWarmUpSeconds);
    const int spanSeconds = int(options.minutes * 60);
    BenchSetup setup{options.dataTool, dataDir, {}, options.leadSeconds};
    for (int offset = 0; offset < spanSeconds; offset += kRowSpacingSeconds)
        setup.rows.append(first.addSecs(offset));
    QString error;
    if (!MakeBenchDataFolder(setup, &error)) {
        Print(stderr, error + u'\n');
        return 2;
    }

    Print(stdout, QStringLiteral("vemra bell clock benchmark: %1 rows, one every %2 s from %3, "
                                 "lead %4 s, running %5 s\n")
                      .arg(setup.rows.size())
                      .arg(kRowSpacingSeconds)
                      .arg(first.toString(QStringLiteral("HH:mm:ss")))
                      .arg(options.leadSeconds)
                      .arg(kWarmUpSeconds + spanSeconds + kTailSeconds));
    const pid_t pid = StartProgram(options.program, dataDir, logPath);
    if (pid < 0) {
        Print(stderr, QStringLiteral("cannot start %1\n").arg(options.program));
        return 2;
    }

    const qint64 endMs = (setup.rows.last().toSecsSinceEpoch() + kTailSeconds) * 1000;
    bool ended = false;
    int status = 0;
    while (QDateTime::currentMSecsSinceEpoch() < endMs) {
        relay.collect(50);
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
    }
    if (!ended)
        StopProgram(pid);
    relay.collect(0);

    if (ended) {
        Print(stderr, QStringLiteral("%1 ended early (status %2); is another vemra running? "
                                     "See %3\n")
                          .arg(options.program)
                          .arg(status)
                          .arg(options.keep ? logPath : QStringLiteral("--keep and vemra.log")));
        return 2;
    }
    if (relay.received().isEmpty()) {
        Print(stderr, QStringLiteral("the program never reached the relay board\n"));
        return 2;
    }

    // The load's state query is the first byte: rows whose lead second comes
    // after it are due. A lead that falls on the day before its row (a row
    // just after midnight) is never sent, so such rows are left out.
    const qint64 readySecond = relay.received().first().msecsSinceEpoch / 1000;
    QList<qint64> leadSeconds;
    int beforeReady = 0, acrossMidnight = 0;
    for (const QDateTime &row : setup.rows) {
        const QDateTime lead = row.addSecs(-options.leadSeconds);
        if (lead.date() != row.date())
            ++acrossMidnight;
        else if (lead.toSecsSinceEpoch() <= readySecond)
            ++beforeReady;
        else
            leadSeconds.append(lead.toSecsSinceEpoch());
    }
    if (beforeReady + acrossMidnight > 0)
        Print(stdout, QStringLiteral("left out: %1 rows before the program was ready, %2 rows "
                                     "whose lead fell on the day before\n")
                          .arg(beforeReady)
                          .arg(acrossMidnight));

    const BenchResult result = AnalyseRelayBytes(leadSeconds, relay.received());
    Print(stdout, FormatBenchResult(result));
    if (options.keep)
        Print(stdout, QStringLiteral("kept %1\n").arg(work.path()));
    return result.rung == result.due && result.rungTwice == 0 && result.stray == 0 ? 0 : 1;
}
