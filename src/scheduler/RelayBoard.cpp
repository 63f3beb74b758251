/*
 * Drives the relay board through a serial line that is kept as a named child of the main window
 * and looked up again on each use. On and off send their byte and then close the line. The state
 * query leaves the line open, so the board's answer byte arrives through OnRelayPortData, which
 * recolours the power lamp. Each amplifier button records ampHeldOn, switches the relay, then
 * queries.
 */
#include "scheduler/RelayBoard.h"

#include "platform/Pause.h"
#include "platform/SerialLine.h"
#include "state/AppState.h"
#include "state/Colours.h"
#include "state/MainWindow.h"

namespace {

const char kRelayPortName[] = "RelayPort";

constexpr int kAnswerOff = 'A';
constexpr int kAnswerOn = 'B';

void SendRelayCommand(const char *command)
{
    platform::SerialLine *port = RelayPort();
    // When there is no main window or the line will not open, the command is dropped without any
    // report.
    if (!port || !port->open())
        return;
    port->send(QByteArray(command));
}

} // namespace

platform::SerialLine *RelayPort()
{
    if (!mainWindowExists())
        return nullptr;
    // This finds only the line that CreateRelayPort named and parented to the window; before that
    // it returns nullptr.
    return mainWindow().findChild<platform::SerialLine *>(QLatin1String(kRelayPortName),
                                                          Qt::FindDirectChildrenOnly);
}

void CreateRelayPort(MainWindow &window)
{
    auto *port = new platform::SerialLine(&window);
    port->setObjectName(QLatin1String(kRelayPortName));
    platform::ConnectHandler(port, &platform::SerialLine::characterReceived, &window,
                             [](int code) { OnRelayPortData(code); });
}

void SetRelayPortNumber(int portNumber)
{
    if (platform::SerialLine *port = RelayPort())
        port->setPortNumber(portNumber);
}

void SendRelayOn()
{
    SendRelayCommand("B");
    // The line is closed after switching; the query that the buttons send next opens it again.
    if (platform::SerialLine *port = RelayPort())
        port->close();
}

void SendRelayOff()
{
    SendRelayCommand("A");
    if (platform::SerialLine *port = RelayPort())
        port->close();
}

void QueryRelayState()
{
    SendRelayCommand("C");
}

void OnRelayPortData(int code)
{
    // Any byte other than 'A' or 'B' leaves the lamp as it was.
    if (code == kAnswerOff)
        mainWindow().AmpPowerLamp->setBackground(kLampOffColour);
    else if (code == kAnswerOn)
        mainWindow().AmpPowerLamp->setBackground(kLampOnColour);
}

void OnAmpOnButtonClicked()
{
    appState().ampHeldOn = 1;
    SendRelayOn();
    // The query follows the switch, so the lamp shows the board's answer rather than the command
    // sent.
    QueryRelayState();
}

void OnAmpOffButtonClicked()
{
    // The power goes off under whatever plays; the sound is left alone.
    appState().ampHeldOn = 0;
    SendRelayOff();
    QueryRelayState();
}
