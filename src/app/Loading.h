#pragma once

#include <QString>

// Handler of the main window's creation: applies the start-up skin, fixes
// the data folder and runs the first load.
void OnMainWindowCreated();

// Builds everything the rest of the system reads: settings, stations,
// timetable, media lists, the timetable grid, the clocks, and last, with the
// clocks running, the weather forecast. May end the program (a second
// instance, a timetable of the wrong shape).
void LoadSystem();

// Ends the program when another process of the same executable name runs.
void SingleInstanceGuard();

// The reply text of remote code 6 for a list of bell names.
QString BellListReplyText(const QStringList &bellNames);
