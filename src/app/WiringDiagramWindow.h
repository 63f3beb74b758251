#pragma once

#include "ui_WiringDiagramWindow.h"

#include <QDialog>

// The picture of how the amplifier's power is wired through the relay
// board's switched socket. The title-bar close button closes it.
class WiringDiagramWindow : public QDialog, public Ui::WiringDiagramWindow
{
    Q_OBJECT
public:
    explicit WiringDiagramWindow(QWidget *parent = nullptr);
};
