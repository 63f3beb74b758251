#include "app/MainWindow.h"
#include "app/Wiring.h"

void ConnectPlaybackHandlers(MainWindow &)
{
}
