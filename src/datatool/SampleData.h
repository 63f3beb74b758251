#pragma once

#include "datatool/ToneWriter.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a new data folder starts with: settings, sounds, stations and a
// school-day timetable that rings the sample bells.
namespace datatool {

// The lines of section "week" of week.ini, "key=value".
QStringList SampleSettings();

// A sound file of the data folder, by its path inside the folder.
struct SampleSound {
    QString path;
    QList<Tone> tones;
};
QList<SampleSound> SampleSounds();

struct SampleStation {
    QString name;
    QString url;
};
QList<SampleStation> SampleStations();

// A bell of the timetable: its time of day and bell name; it rings Monday to
// Friday and plays the bell's own sound.
struct SampleBell {
    QString time;
    QString bell;
};
QList<SampleBell> SampleTimetable();

} // namespace datatool
