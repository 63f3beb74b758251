#include "app/Loading.h"

#include "app/AppState.h"

#include <QDir>

void OnMainWindowCreated()
{
    appState().dataDir = QDir::currentPath();
    appState().musicIndex = 1;
    appState().lastRungRow = 1;
    appState().selectedRow = 1;
}
