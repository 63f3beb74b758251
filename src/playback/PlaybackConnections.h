#pragma once

class MainWindow;

// Connects the player's buttons, seek bar and timers and the playback menu items.
void ConnectPlaybackHandlers(MainWindow &window);
