#pragma once

class MainWindow;

// Joins the subsystems to the one main window, once, before the first load:
// every control's handler is connected and ReloadSystem is given LoadSystem.
void AssembleSystem(MainWindow &window);
