#pragma once

class MainWindow;

// Starts the remote listeners and connects their data events.
void ConnectRemoteHandlers(MainWindow &window);
