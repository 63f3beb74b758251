#pragma once

#include "RelayCapture.h"
#include "ThreadCpu.h"

#include <QList>
#include <QString>

// The seconds (since the epoch) in which the relay board must hear from one
// row: its lead power-on "B" and, after its bell, its switch-off "A".
struct RowSeconds {
    qint64 lead = 0;
    qint64 switchOff = 0;
};

// What the relay board saw, row by row. A row that rings sends exactly one
// "B" in its lead second and, from the tick of the row's own second, sets the
// switch-off that sends exactly one "A" in its switch-off second; every
// command is followed by the query "C". The benchmark's rows are spaced so
// that no two of these seconds coincide, so a tick that is dropped or handled
// twice, whether it is a lead tick or a ring tick, shows as a row missed or
// rung twice.
struct BenchResult {
    int due = 0;
    int rung = 0;       // rows with exactly one "B" and one "A", each in its second
    int missed = 0;     // rows without their "B" or without their "A"
    int rungTwice = 0;  // rows with more than one "B" or more than one "A"
    int leadsMissing = 0;
    int leadsTwice = 0;
    int switchOffsMissing = 0;
    int switchOffsTwice = 0;
    int strayOn = 0;  // "B" bytes in no due row's lead second
    int strayOff = 0; // "A" bytes in no row's switch-off second
    QList<int> leadDelaysMs;      // each lead "B" after its second began, sorted
    QList<int> switchOffDelaysMs; // each "A" after its second began, sorted
};

// `due`: the rows judged. `ignoredSeconds`: seconds whose bytes are not judged
// (the switch-offs of rows left out because the program was not ready yet).
BenchResult AnalyseRelayBytes(const QList<RowSeconds> &due, const QList<qint64> &ignoredSeconds,
                              const QList<RelayCapture::Byte> &bytes);

// Nearest-rank percentile of sorted values.
int Percentile(const QList<int> &sorted, double percent);

// The figures as printed lines. `ringing`: the program's processor time
// while a row rang every `spacingSeconds`; `quiet`: while no row was due, the
// cost of running the clock through a whole day of a timetable of
// `timetableRows`; `bare`: the bare clock window's over the same span.
QString FormatBenchResult(const BenchResult &result, const ThreadCpuUse &ringing,
                          const ThreadCpuUse &quiet, const ThreadCpuUse &bare, int timetableRows,
                          int spacingSeconds);

// The program's processor time with no row due as a multiple of the bare
// clock window's over the same span; 0 when either was not measured.
double IdleRatio(const ThreadCpuUse &program, const ThreadCpuUse &bare);
