#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The data folder the benchmark runs the program on: a new folder made by
// vemra-data (so its database password lands in the installation file that
// VEMRA_CONFIG names), with the timetable replaced by one row for each of
// `rows` and one for each of `fillerTimes`, all weekdays "是", each ringing
// one short bell. The filler rows lie outside the run: they only make the
// timetable as long as a large school's, since every tick looks at every row.
struct BenchSetup {
    QString dataTool;
    QString dataDir;
    QList<QDateTime> rows;
    QList<QTime> fillerTimes;
    int leadSeconds = 1;
};

// The bell every row rings, 铃声/<name>.mp3.
QString BenchBellName();

// The bell's length. Shorter than a second, the program reads it as 0 whole
// seconds, so each row's switch-off "A" falls one second after the row.
constexpr double kBenchBellSeconds = 0.4;

// Returns false with the reason in `error` when any step fails.
bool MakeBenchDataFolder(const BenchSetup &setup, QString *error);
