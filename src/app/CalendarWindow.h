#pragma once

#include "ui_CalendarWindow.h"

#include <QDialog>

// The lunar calendar: a month view with the Chinese lunar date of each day.
// No routine of the system reads or sets it; the title-bar close button
// closes it.
class CalendarWindow : public QDialog, public Ui::CalendarWindow
{
    Q_OBJECT
public:
    explicit CalendarWindow(QWidget *parent = nullptr);
};
