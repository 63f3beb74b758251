#pragma once

// The process entry: creates the shared state, opens the main window, runs
// the message loop and ends with exit code 0.
int ProgramEntry(int argc, char **argv);
