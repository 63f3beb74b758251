#pragma once

#include "ui_AboutWindow.h"

#include <QDialog>

// The About box: the product's banner, its version and the contact lines. It
// has no handlers of its own; the title-bar close button closes it.
class AboutWindow : public QDialog, public Ui::AboutWindow
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
};
