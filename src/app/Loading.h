#pragma once

// Handler of the main window's creation: fixes the data folder and runs the
// first load.
void OnMainWindowCreated();
