#pragma once

#include <QString>

namespace datatool {

// Makes a new data folder in `dir` (created when missing): week.ini, the
// sound folders "铃声" and "音乐", "升旗音乐.mp3", and sys.mdb with a sample
// timetable and stations, keyed with the installation's database password.
// When the installation has no password yet, a random one is made and stored
// in the installation settings. Refuses, changing nothing, when `dir`
// already holds any of these. On failure returns false with the reason in
// `error`, having removed whatever it made.
bool CreateDataFolder(const QString &dir, QString *error);

} // namespace datatool
