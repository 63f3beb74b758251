#include "state/AppState.h"

#include "platform/ProcessExit.h"

#include <cassert>

namespace {
AppState *theState = nullptr;
}

AppState &appState()
{
    assert(theState);
    return *theState;
}

void CreateAppState()
{
    if (theState)
        return;
    theState = new AppState;
    theState->speechEngine = std::make_unique<platform::SpeechEngine>();
}

void ReleaseAppState()
{
    if (!theState)
        return;
    // Field order: the speech engine, the player's controls, then the texts
    // and lists with the current media item among them.
    theState->speechEngine.reset();
    theState->playerControls.reset();
    theState->currentMedia.reset();
    delete theState;
    theState = nullptr;
}

void EndProgram()
{
    platform::ExitProcess(0);
}
