/*
 * Builds the diagram dialog from its form and fixes it at the size setupUi gave it.
 */
#include "app/WiringDiagramWindow.h"

WiringDiagramWindow::WiringDiagramWindow(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
