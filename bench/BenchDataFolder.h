#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The data folder the benchmark runs the program on: a new folder made by
// vemra-data (so its database password lands in the installation file that
// VEMRA_CONFIG names), with the timetable replaced by one row for each of
// `rows`, all weekdays "是", each ringing one short bell.
struct BenchSetup {
    QString dataTool;
    QString dataDir;
    QList<QDateTime> rows;
    int leadSeconds = 1;
};

// The bell every row rings, 铃声/<name>.mp3.
QString BenchBellName();

// Returns false with the reason in `error` when any step fails.
bool MakeBenchDataFolder(const BenchSetup &setup, QString *error);
