#pragma once

#include "RelayCapture.h"

#include <QList>
#include <QString>

// What the relay board saw, row by row. Each row that rings sends exactly one
// "B" (power on) in its lead second, so the "B" bytes of a lead second count
// the ticks that handled that second; the switch-off sends "A", and every
// command is followed by the query "C".
struct BenchResult {
    int due = 0;
    int rung = 0;       // rows with at least one "B" in their lead second
    int rungTwice = 0;  // rows with more than one
    int stray = 0;      // "B" bytes in no row's lead second
    int switchOffs = 0; // "A" bytes
    QList<int> leadDelaysMs; // each lead "B" after its second began
};

// `leadSeconds`: the lead second (seconds since the epoch) of each row due.
BenchResult AnalyseRelayBytes(const QList<qint64> &leadSeconds,
                              const QList<RelayCapture::Byte> &bytes);

// The figures as printed lines.
QString FormatBenchResult(const BenchResult &result);
