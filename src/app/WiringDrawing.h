#pragma once

#include <QWidget>

// The picture of the amplifier's power wiring: the PC's USB control cable
// runs to the relay board of a switched mains socket, the socket is fed by
// the 220 V mains, and the amplifier's power plug sits in that socket. Drawn
// at any size.
class WiringDrawing : public QWidget
{
    Q_OBJECT
public:
    explicit WiringDrawing(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
