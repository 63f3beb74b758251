/*
 * Shell wiring whose body is empty, so it connects nothing.
 */
#include "app/MainWindow.h"
#include "app/Wiring.h"

void ConnectShellHandlers(MainWindow &)
{
}
