/*
 * Builds the form and fixes the dialog at the form's size, so it cannot be resized.
 */
#include "app/AboutWindow.h"

AboutWindow::AboutWindow(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
