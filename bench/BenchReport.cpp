/*
 * Turns the relay board's bytes and the threads' times into the benchmark's figures.
 * AnalyseRelayBytes counts, for each second since the epoch, how many "B" and "A" bytes the due
 * rows expect and how many came, then judges each row from those counts and returns the delay
 * lists sorted. Percentile reads those lists. FormatBenchResult prints the counts, the delay lines
 * and three CPU lines, and IdleRatio relates the program's quiet time to the bare window's.
 */
#include "BenchReport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

// Nearest rank, 1-based: rank = ceil(percent/100 * n), clamped to 1..n. For n = 200 and 99 the
// rank is 198, so sorted[197] is returned; a percent of 0 clamps to the minimum; an empty list
// gives 0.
int Percentile(const QList<int> &sorted, double percent)
{
    if (sorted.isEmpty())
        return 0;
    const qsizetype rank = qsizetype(std::ceil(percent / 100.0 * double(sorted.size())));
    return sorted[std::clamp<qsizetype>(rank, 1, sorted.size()) - 1];
}

BenchResult AnalyseRelayBytes(const QList<RowSeconds> &due, const QList<qint64> &ignoredSeconds,
                              const QList<RelayCapture::Byte> &bytes)
{
    BenchResult result;
    // Counting with ++ per second lets rows that share a second add up their expected bytes.
    result.due = int(due.size());
    // second -> rows expecting a byte then, and bytes that came then.
    QHash<qint64, int> leadsDue, offsDue, onBytes, offBytes;
    for (const RowSeconds &row : due) {
        ++leadsDue[row.lead];
        ++offsDue[row.switchOff];
    }
    // These are only checked for "A" bytes; a "B" is never excused.
    const QSet<qint64> ignored(ignoredSeconds.cbegin(), ignoredSeconds.cend());
    for (const RelayCapture::Byte &byte : bytes) {
        // Any other byte, such as the query "C", is skipped.
        if (byte.value != 'A' && byte.value != 'B')
            continue;
        const qint64 second = byte.msecsSinceEpoch / 1000;
        // The delay is the milliseconds into the byte's second: 1700000000123 gives second
        // 1700000000 and delay 123.
        const int delay = int(byte.msecsSinceEpoch - second * 1000);
        if (byte.value == 'B') {
            // A "B" in any second without a due lead counts as stray and adds no delay.
            if (!leadsDue.contains(second)) {
                ++result.strayOn;
                continue;
            }
            ++onBytes[second];
            result.leadDelaysMs.append(delay);
        } else {
            // An "A" outside every due switch-off second is stray unless it falls in a left-out
            // row's switch-off second.
            if (!offsDue.contains(second)) {
                if (!ignored.contains(second))
                    ++result.strayOff;
                continue;
            }
            ++offBytes[second];
            result.switchOffDelaysMs.append(delay);
        }
    }
    // Rows sharing a second (none do in the benchmark's timetable) share its
    // bytes: the second is judged as a whole.
    for (const RowSeconds &row : due) {
        const int on = onBytes.value(row.lead), onDue = leadsDue.value(row.lead);
        const int off = offBytes.value(row.switchOff), offDue = offsDue.value(row.switchOff);
        // Each row lands in exactly one of missed, rungTwice and rung, and missing wins over
        // twice. With on = 1 and off = 2 the row counts once as rungTwice; with on = 0 and off = 2
        // it counts as missed, while switchOffsTwice still rises.
        const bool leadMissing = on < onDue, leadTwice = on > onDue;
        const bool offMissing = off < offDue, offTwice = off > offDue;
        result.leadsMissing += leadMissing;
        result.leadsTwice += leadTwice;
        result.switchOffsMissing += offMissing;
        result.switchOffsTwice += offTwice;
        result.missed += leadMissing || offMissing;
        result.rungTwice += (leadTwice || offTwice) && !(leadMissing || offMissing);
        result.rung += !(leadMissing || offMissing || leadTwice || offTwice);
    }
    // Percentile and DelayLine's maximum both need ascending order.
    std::sort(result.leadDelaysMs.begin(), result.leadDelaysMs.end());
    std::sort(result.switchOffDelaysMs.begin(), result.switchOffDelaysMs.end());
    return result;
}

namespace {

// The maximum is the last element of the sorted list; an empty list prints 0 for every figure.
QString DelayLine(const QString &what, const QList<int> &sorted)
{
    return QStringLiteral("%1 (%2 bytes): median %3 ms, p99 %4 ms, max %5 ms\n")
        .arg(what)
        .arg(sorted.size())
        .arg(Percentile(sorted, 50))
        .arg(Percentile(sorted, 99))
        .arg(sorted.isEmpty() ? 0 : sorted.last());
}

// A meter that never started or stopped prints "not measured" rather than zeros; the thread churn
// is shown only when some thread started or ended.
QString CpuLine(const QString &what, const ThreadCpuUse &cpu)
{
    if (!cpu.measured())
        return QStringLiteral("CPU time %1: not measured\n").arg(what);
    QString line = QStringLiteral("CPU time %1: %2 ms in %3 s, %4 s per hour, %5 % of one core; "
                                  "%6 wakeups a second, %7 µs a wakeup; main thread %8 ms, %9 "
                                  "wakeups")
                       .arg(what)
                       .arg(double(cpu.runNs) / 1e6, 0, 'f', 1)
                       .arg(cpu.wallSeconds, 0, 'f', 0)
                       .arg(cpu.secondsPerHour(), 0, 'f', 2)
                       .arg(cpu.percentOfCore(), 0, 'f', 3)
                       .arg(cpu.wakeupsPerSecond(), 0, 'f', 2)
                       .arg(cpu.microsecondsPerWakeup(), 0, 'f', 1)
                       .arg(double(cpu.mainRunNs) / 1e6, 0, 'f', 1)
                       .arg(cpu.mainWakeups);
    line += QStringLiteral("; %1 threads").arg(cpu.threads);
    if (cpu.threadsStarted + cpu.threadsEnded > 0)
        line += QStringLiteral(" (%1 started, %2 ended within the span)")
                    .arg(cpu.threadsStarted)
                    .arg(cpu.threadsEnded);
    return line + u'\n';
}

} // namespace

// Returns 0 when either side is unmeasured or the bare window used no time, which avoids dividing
// by zero; the caller fails any ratio that is not above 0. Example: 0.026 % of a core against
// 0.020 % gives 1.30.
double IdleRatio(const ThreadCpuUse &program, const ThreadCpuUse &bare)
{
    if (!program.measured() || !bare.measured() || bare.runNs <= 0)
        return 0;
    return program.percentOfCore() / bare.percentOfCore();
}

QString FormatBenchResult(const BenchResult &r, const ThreadCpuUse &ringing,
                          const ThreadCpuUse &quiet, const ThreadCpuUse &bare, int timetableRows,
                          int spacingSeconds)
{
    QString text;
    text += QStringLiteral("rows due:             %1\n").arg(r.due);
    text += QStringLiteral("rows rung once:       %1\n").arg(r.rung);
    text += QStringLiteral("rows missed:          %1 (lead \"B\" missing %2, switch-off \"A\" "
                           "missing %3)\n")
                .arg(r.missed)
                .arg(r.leadsMissing)
                .arg(r.switchOffsMissing);
    text += QStringLiteral("rows rung twice:      %1 (lead \"B\" twice %2, switch-off \"A\" "
                           "twice %3)\n")
                .arg(r.rungTwice)
                .arg(r.leadsTwice)
                .arg(r.switchOffsTwice);
    text += QStringLiteral("stray \"B\" / \"A\":      %1 / %2\n").arg(r.strayOn).arg(r.strayOff);
    text += DelayLine(QStringLiteral("lead \"B\" delay after its second began"), r.leadDelaysMs);
    text += DelayLine(QStringLiteral("switch-off \"A\" delay after its second began"),
                      r.switchOffDelaysMs);
    text += CpuLine(QStringLiteral("with %1 timetable rows, no row due").arg(timetableRows), quiet);
    text += CpuLine(QStringLiteral("of the bare clock window, the same span"), bare);
    text += QStringLiteral("idle CPU as a multiple of the bare clock window's: %1\n")
                .arg(IdleRatio(quiet, bare), 0, 'f', 2);
    text += CpuLine(QStringLiteral("with %1 timetable rows, a row ringing every %2 s")
                        .arg(timetableRows)
                        .arg(spacingSeconds),
                    ringing);
    return text;
}
