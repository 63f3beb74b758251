#pragma once

// The process entry: creates the shared state, opens the main window, runs
// the message loop and ends with exit code 0.
int ProgramEntry(int argc, char **argv);

// Ends the program at once with exit code 0, running the clean-up; used by
// the single-instance guard and the timetable load check.
[[noreturn]] void EndProgram();
