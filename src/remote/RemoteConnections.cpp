/*
 * Starts the window's remote listeners, then hands each listener's dataArrived event to its own
 * handler, with the window as the connection's context.
 */
#include "platform/Pause.h"
#include "platform/TcpServer.h"
#include "remote/CommandChannel.h"
#include "remote/ContentListeners.h"
#include "remote/RemoteConnections.h"
#include "remote/RemoteServer.h"
#include "state/MainWindow.h"

using platform::ConnectHandler;

void ConnectRemoteHandlers(MainWindow &window)
{
    // Must come first: each accessor below finds its listener among the window's children by name,
    // and Qt's findChild gives nullptr for a name that is not yet there.
    CreateRemoteListeners(window);
    ConnectHandler(SoundServer(), &platform::TcpServer::dataArrived, &window, OnSoundServerData);
    ConnectHandler(ReplaceFileServer(), &platform::TcpServer::dataArrived, &window,
                   OnReplaceFileServerData);
    ConnectHandler(CommandServer(), &platform::TcpServer::dataArrived, &window, OnCommandServerData);
    ConnectHandler(SpeechTextServer(), &platform::TcpServer::dataArrived, &window,
                   OnSpeechTextServerData);
    ConnectHandler(SpeechRepeatServer(), &platform::TcpServer::dataArrived, &window,
                   OnSpeechRepeatServerData);
}
