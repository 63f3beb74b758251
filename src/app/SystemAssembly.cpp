/*
 * Connects every handler first, then registers LoadSystem as the reload routine.
 */
#include "app/SystemAssembly.h"

#include "app/Connections.h"
#include "app/Loading.h"
#include "state/Reload.h"

void AssembleSystem(MainWindow &window)
{
    ConnectHandlers(window);
    SetLoadSystemRoutine(LoadSystem);
}
