/*
 * Builds the form and fixes the dialog at the form's size, so it cannot be resized.
 */
#include "app/CalendarWindow.h"

CalendarWindow::CalendarWindow(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    setFixedSize(size());
}
