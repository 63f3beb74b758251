#pragma once

// The process entry: creates the shared state, opens the main window, runs
// the message loop and ends with exit code 0.
int ProgramEntry(int argc, char **argv);

// Gives Qt's own texts (the message boxes' buttons, the file dialogs, the
// text fields' menus) in Simplified Chinese like the rest of the program,
// whatever the machine's locale, from Qt's installed translation. Where that
// is not installed they stay in English.
void InstallQtTranslation();

