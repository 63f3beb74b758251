// vemra-bench-bell-clock: runs the real program on a timetable of (by
// default) 500 rows, one due every few seconds through the run, and measures,
// from the bytes its relay board receives, whether every row rings exactly
// once and how soon after the start of its second each lead power-on goes
// out, and from the scheduler's accounts how much processor time the program
// takes while the rows ring and while none is due. The idle cost is judged
// against a bare Qt clock window run beside it over the same span, so that
// the load of the machine weighs on both alike.

#include "BenchDataFolder.h"
#include "BenchReport.h"
#include "RelayCapture.h"
#include "ThreadCpu.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Time for the program to start and load before the first row's lead.
constexpr int kWarmUpSeconds = 12;
// The last row's switch-off comes a second after it.
constexpr int kTailSeconds = 3;
// Filler rows keep this far from the run on either side.
constexpr int kFillerMarginSeconds = 600;
// What the figures must stay within.
constexpr int kLeadDelayP99LimitMs = 5;
// The program's processor time with no row due, as a multiple of the bare
// clock window's.
constexpr double kIdleRatioLimit = 1.3;
// How often the threads' times are read: a thread that ends loses at most
// this much of its work from the count.
constexpr int kSampleIntervalMs = 1000;

// The rows are spaced so that each second of the run is judged by at most one
// byte: with a lead of L seconds a row at second S sends "B" in S - L and,
// its bell being shorter than a second, "A" in S + 1; the next row's "B"
// falls in S + 2. A dropped or doubled tick of any of these seconds shows.
int RowSpacingSeconds(int leadSeconds)
{
    return leadSeconds + 2;
}

// The benchmark's program takes none of the settings that the starting shell
// exports for the installation (on a school PC they name its real relay
// board and services), only those the benchmark gives it. The names are
// collected first, as a removal may move the array.
void RemoveInstallationVariables()
{
    QByteArrayList names;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray variable(*entry);
        if (variable.startsWith("VEMRA_"))
            names.append(variable.left(variable.indexOf('=')));
    }
    for (const QByteArray &name : names)
        unsetenv(name.constData());
}

struct Options {
    double minutes = 3;
    double quietMinutes = 2;
    int leadSeconds = 1;
    int timetableRows = 500;
    QString program = QStringLiteral(VEMRA_PROGRAM);
    QString dataTool = QStringLiteral(VEMRA_DATA_PROGRAM);
    QString bareClock = QStringLiteral(VEMRA_BARE_CLOCK_PROGRAM);
    QString platform = QStringLiteral("offscreen");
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
        "usage: vemra-bench-bell-clock [--minutes M] [--quiet-minutes Q] [--lead S]\n"
        "                              [--rows N] [--program PATH] [--data-tool PATH]\n"
        "                              [--bare-clock PATH] [--platform NAME] [--keep]\n"
        "  Runs vemra (null audio) on a fresh data folder whose timetable\n"
        "  has a row every S + 2 s for M minutes (default 3), with an amplifier lead\n"
        "  of S seconds (default 1), a bell of 0.4 s and the relay board on a pty,\n"
        "  then Q minutes (default 2) with no row due; filler rows outside the run\n"
        "  bring the timetable to N rows (default 500). Prints the rows due, rung\n"
        "  once, missed and rung twice, judged by each row's lead \"B\" and its\n"
        "  switch-off \"A\" (a second after the row), the delay of each \"B\" and \"A\"\n"
        "  after its second began, and the program's CPU time (per-thread scheduler\n"
        "  time) with no row due and with the rows ringing. Beside it runs a bare Qt\n"
        "  clock window (vemra-bench-bare-clock) whose CPU time is measured over\n"
        "  the same span with no row due. Both run on the Qt platform NAME\n"
        "  (default offscreen; xcb under xvfb-run). --keep leaves the temporary\n"
        "  folder (data, vemra.log). Exit code 0 when every row rang exactly once,\n"
        "  the lead delay's p99 is at most 5 ms and the CPU time with no row due at\n"
        "  most 1.3 times the bare window's; 1 otherwise; 2 on a setup failure.\n"
        "  The program allows one running instance by its file name: beside\n"
        "  another vemra, give --program a copy of it under another name.\n");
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
        } else if (arg == QStringLiteral("--quiet-minutes")) {
            options->quietMinutes = value.toDouble(&ok);
            ok = ok && options->quietMinutes > 0;
            ++i;
        } else if (arg == QStringLiteral("--lead")) {
            options->leadSeconds = value.toInt(&ok);
            ok = ok && options->leadSeconds >= 0 && options->leadSeconds < kWarmUpSeconds;
            ++i;
        } else if (arg == QStringLiteral("--rows")) {
            options->timetableRows = value.toInt(&ok);
            ok = ok && options->timetableRows >= 0;
            ++i;
        } else if (arg == QStringLiteral("--program")) {
            options->program = value;
            ok = !value.isEmpty();
            ++i;
        } else if (arg == QStringLiteral("--data-tool")) {
            options->dataTool = value;
            ok = !value.isEmpty();
            ++i;
        } else if (arg == QStringLiteral("--bare-clock")) {
            options->bareClock = value;
            ok = !value.isEmpty();
            ++i;
        } else if (arg == QStringLiteral("--platform")) {
            options->platform = value;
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

// Times of day for `count` filler rows, spread over the part of the day that
// lies at least kFillerMarginSeconds away from [start, end].
QList<QTime> FillerTimes(const QDateTime &start, const QDateTime &end, int count)
{
    QList<QTime> times;
    const qint64 span = start.secsTo(end) + 2 * kFillerMarginSeconds;
    const qint64 room = 24 * 3600 - span;
    if (count <= 0 || room <= 0)
        return times;
    const double step = double(room) / double(count);
    const QTime from = end.time().addSecs(kFillerMarginSeconds);
    for (int i = 0; i < count; ++i)
        times.append(from.addSecs(int(double(i) * step)));
    return times;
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
    RemoveInstallationVariables();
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
    qputenv("VEMRA_RELAY_DEVICE", (work.path() + QStringLiteral("/relay-{n}")).toUtf8());
    qputenv("VEMRA_AUDIO_OUTPUT", "null");
    qputenv("QT_QPA_PLATFORM", options.platform.toLocal8Bit());

    RelayCapture relay(work.path() + QStringLiteral("/relay-1"));
    if (!relay.isReady()) {
        Print(stderr, QStringLiteral("cannot make the pty for the relay board\n"));
        return 2;
    }

    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime first = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() + kWarmUpSeconds);
    const int spanSeconds = int(options.minutes * 60);
    const int spacing = RowSpacingSeconds(options.leadSeconds);
    BenchSetup setup{options.dataTool, dataDir, {}, {}, options.leadSeconds};
    for (int offset = 0; offset < spanSeconds; offset += spacing)
        setup.rows.append(first.addSecs(offset));
    const int quietSeconds = int(options.quietMinutes * 60);
    const QDateTime ringingEnd = setup.rows.last().addSecs(kTailSeconds);
    const QDateTime runEnd = ringingEnd.addSecs(quietSeconds);
    setup.fillerTimes = FillerTimes(now, runEnd, options.timetableRows - int(setup.rows.size()));
    const int timetableRows = int(setup.rows.size() + setup.fillerTimes.size());
    QString error;
    if (!MakeBenchDataFolder(setup, &error)) {
        Print(stderr, error + u'\n');
        return 2;
    }

    Print(stdout, QStringLiteral("vemra bell clock benchmark: %1 rows, one every %2 s from %3, "
                                 "among %4 timetable rows, lead %5 s, then %6 s with no row due; "
                                 "running %7 s on the Qt platform %8\n")
                      .arg(setup.rows.size())
                      .arg(spacing)
                      .arg(first.toString(QStringLiteral("HH:mm:ss")))
                      .arg(timetableRows)
                      .arg(options.leadSeconds)
                      .arg(quietSeconds)
                      .arg(now.secsTo(runEnd))
                      .arg(options.platform));
    const pid_t pid = StartProgram(options.program, dataDir, logPath);
    if (pid < 0) {
        Print(stderr, QStringLiteral("cannot start %1\n").arg(options.program));
        return 2;
    }
    // Started now, the bare window has long settled when the quiet span begins.
    const pid_t barePid = StartProgram(options.bareClock, work.path(),
                                       work.path() + QStringLiteral("/bare-clock.log"));
    if (barePid < 0) {
        Print(stderr, QStringLiteral("cannot start %1\n").arg(options.bareClock));
        StopProgram(pid);
        return 2;
    }

    // The processor time is counted from the end of the first load (the load's
    // state query is the first byte the board hears), so that it is the cost
    // of running, not of starting: while the rows ring, and after them while
    // no row is due, for both programs at once.
    const qint64 ringingEndMs = ringingEnd.toMSecsSinceEpoch();
    const qint64 endMs = runEnd.toMSecsSinceEpoch();
    bool ended = false, bareEnded = false;
    int status = 0;
    ThreadCpuMeter ringingMeter(pid), quietMeter(pid), bareMeter(barePid);
    ThreadCpuUse ringingCpu, quietCpu, bareCpu;
    QElapsedTimer sinceSample;
    sinceSample.start();
    while (QDateTime::currentMSecsSinceEpoch() < endMs) {
        relay.collect(50);
        if (!ringingMeter.started() && !relay.received().isEmpty())
            ringingMeter.start();
        if (!quietMeter.started() && QDateTime::currentMSecsSinceEpoch() >= ringingEndMs) {
            ringingCpu = ringingMeter.stop();
            quietMeter.start();
            bareMeter.start();
        }
        if (sinceSample.elapsed() >= kSampleIntervalMs) {
            ringingMeter.sample();
            quietMeter.sample();
            bareMeter.sample();
            sinceSample.restart();
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (::waitpid(barePid, nullptr, WNOHANG) == barePid) {
            bareEnded = true;
            break;
        }
    }
    if (!ended && !bareEnded) {
        quietCpu = quietMeter.stop();
        bareCpu = bareMeter.stop();
    }
    if (!ended)
        StopProgram(pid);
    if (!bareEnded)
        StopProgram(barePid);
    relay.collect(0);

    if (bareEnded) {
        Print(stderr, QStringLiteral("%1 ended early; see %2\n")
                          .arg(options.bareClock)
                          .arg(options.keep ? work.path() + QStringLiteral("/bare-clock.log")
                                            : QStringLiteral("--keep and bare-clock.log")));
        return 2;
    }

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
    QList<RowSeconds> due;
    QList<qint64> leftOutSwitchOffs;
    int beforeReady = 0, acrossMidnight = 0;
    for (const QDateTime &row : setup.rows) {
        const QDateTime lead = row.addSecs(-options.leadSeconds);
        // The bell's length counts as 0 whole seconds.
        const qint64 switchOff = row.toSecsSinceEpoch() + 1;
        if (lead.date() != row.date()) {
            ++acrossMidnight;
            leftOutSwitchOffs.append(switchOff);
        } else if (lead.toSecsSinceEpoch() <= readySecond) {
            ++beforeReady;
            leftOutSwitchOffs.append(switchOff);
        } else {
            due.append({lead.toSecsSinceEpoch(), switchOff});
        }
    }
    if (beforeReady + acrossMidnight > 0)
        Print(stdout, QStringLiteral("left out: %1 rows before the program was ready, %2 rows "
                                     "whose lead fell on the day before\n")
                          .arg(beforeReady)
                          .arg(acrossMidnight));

    const BenchResult result = AnalyseRelayBytes(due, leftOutSwitchOffs, relay.received());
    Print(stdout,
          FormatBenchResult(result, ringingCpu, quietCpu, bareCpu, timetableRows, spacing));
    const bool ringsRight = result.rung == result.due && result.strayOn == 0 && result.strayOff == 0;
    const bool delayWithin = Percentile(result.leadDelaysMs, 99) <= kLeadDelayP99LimitMs;
    const double idleRatio = IdleRatio(quietCpu, bareCpu);
    const bool cpuWithin = idleRatio > 0 && idleRatio <= kIdleRatioLimit;
    Print(stdout, QStringLiteral("judged: rings %1, lead delay p99 %2 (limit %3 ms), CPU with no "
                                 "row due %4 (limit %5 times the bare clock window's)\n")
                      .arg(ringsRight ? QStringLiteral("right") : QStringLiteral("WRONG"))
                      .arg(delayWithin ? QStringLiteral("within") : QStringLiteral("OVER"))
                      .arg(kLeadDelayP99LimitMs)
                      .arg(cpuWithin ? QStringLiteral("within") : QStringLiteral("OVER"))
                      .arg(kIdleRatioLimit));
    if (options.keep)
        Print(stdout, QStringLiteral("kept %1\n").arg(work.path()));
    return ringsRight && delayWithin && cpuWithin ? 0 : 1;
}
