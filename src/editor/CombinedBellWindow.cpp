/*
 * Builds the chooser's form and fixes the window at its designed size.
 */
#include "editor/CombinedBellWindow.h"

CombinedBellWindow::CombinedBellWindow(QWidget *parent)
    : ClosingWindow(parent)
{
    setupUi(this);
    setFixedSize(size());
}
