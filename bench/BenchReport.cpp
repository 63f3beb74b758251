#include "BenchReport.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Nearest-rank percentile of sorted values.
int Percentile(const QList<int> &sorted, double percent)
{
    if (sorted.isEmpty())
        return 0;
    const qsizetype rank = qsizetype(std::ceil(percent / 100.0 * double(sorted.size())));
    return sorted[std::clamp<qsizetype>(rank, 1, sorted.size()) - 1];
}

} // namespace

BenchResult AnalyseRelayBytes(const QList<qint64> &leadSeconds,
                              const QList<RelayCapture::Byte> &bytes)
{
    BenchResult result;
    result.due = int(leadSeconds.size());
    QHash<qint64, int> onBytes; // lead second -> "B" bytes in it
    QHash<qint64, int> rowsDue; // lead second -> rows due then
    for (qint64 second : leadSeconds)
        ++rowsDue[second];
    for (const RelayCapture::Byte &byte : bytes) {
        if (byte.value == 'A')
            ++result.switchOffs;
        if (byte.value != 'B')
            continue;
        const qint64 second = byte.msecsSinceEpoch / 1000;
        if (!rowsDue.contains(second)) {
            ++result.stray;
            continue;
        }
        ++onBytes[second];
        result.leadDelaysMs.append(int(byte.msecsSinceEpoch - second * 1000));
    }
    for (auto it = rowsDue.cbegin(); it != rowsDue.cend(); ++it) {
        // Rows sharing a lead second each send their own "B".
        const int got = onBytes.value(it.key());
        const int rows = it.value();
        result.rung += std::min(got, rows);
        result.rungTwice += std::max(0, std::min(got - rows, rows));
    }
    std::sort(result.leadDelaysMs.begin(), result.leadDelaysMs.end());
    return result;
}

QString FormatBenchResult(const BenchResult &r)
{
    QString text;
    text += QStringLiteral("rows due:             %1\n").arg(r.due);
    text += QStringLiteral("rows rung:            %1\n").arg(r.rung);
    text += QStringLiteral("rows missed:          %1\n").arg(r.due - r.rung);
    text += QStringLiteral("rows rung twice:      %1\n").arg(r.rungTwice);
    text += QStringLiteral("stray \"B\":            %1\n").arg(r.stray);
    text += QStringLiteral("switch-offs (\"A\"):    %1\n").arg(r.switchOffs);
    text += QStringLiteral("lead \"B\" delay after its second began (%1 bytes): "
                           "median %2 ms, p99 %3 ms, max %4 ms\n")
                .arg(r.leadDelaysMs.size())
                .arg(Percentile(r.leadDelaysMs, 50))
                .arg(Percentile(r.leadDelaysMs, 99))
                .arg(r.leadDelaysMs.isEmpty() ? 0 : r.leadDelaysMs.last());
    return text;
}
