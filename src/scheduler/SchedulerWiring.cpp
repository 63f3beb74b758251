#include "app/MainWindow.h"
#include "app/Wiring.h"

void ConnectSchedulerHandlers(MainWindow &)
{
}
