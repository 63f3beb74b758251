#pragma once

class MainWindow;

namespace platform {
class SerialLine;
}

// The relay board that switches the amplifier's mains power, on the serial
// line RelayPort of the main window. Each command is one byte: "B" switches
// the power on, "A" off, and "C" asks for the state, which the board answers
// with 'B' (on) or 'A' (off). Nothing here waits for an answer or reports a
// failure: the power lamp shows whatever the board last said.

// The main window's relay line; nullptr while there is no main window.
platform::SerialLine *RelayPort();

// Makes the next command go out on COM port `portNumber`; used by every load
// and by the settings dialog. 0 (no "port" setting) names no port.
void SetRelayPortNumber(int portNumber);

void SendRelayOn();
void SendRelayOff();
// Leaves the line open so that the board's answer arrives as a data event.
void QueryRelayState();

// Data event of RelayPort: once per byte received, with its value.
void OnRelayPortData(int code);

void OnAmpOnButtonClicked();
void OnAmpOffButtonClicked();

// Creates the relay line as a control of the main window and connects its
// data event.
void CreateRelayPort(MainWindow &window);
