#pragma once

// The reload that the editor, the timetable files and the remote workbook ask
// for. The load itself is start-up's (LoadSystem); it is named here once, at
// start, so that the subsystems beneath start-up can ask for it.

// Stops the clocks, clears the timetable grid and loads again. Asked for
// while a handler waits or a load runs, it runs once that handler or load has
// ended (once for any number of such requests), never inside it.
void ReloadSystem();

// The routine that ReloadSystem runs after clearing: LoadSystem.
void SetLoadSystemRoutine(void (*loadSystem)());
