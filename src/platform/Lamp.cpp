/*
 * Implements a label whose whole face shows one background colour, kept as a Windows value
 * 0x00BBGGRR and turned into a QColor for its palette.
 */
#include "platform/Lamp.h"

namespace platform {

QColor FromWindowsColour(quint32 colour)
{
    // The low byte is red: 0x00FF8000 gives red 0, green 0x80, blue 0xFF.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

quint32 ToWindowsColour(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

Lamp::Lamp(QWidget *parent)
    : QLabel(parent)
{
    // Without it the palette's Window colour is not painted.
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setBackground(0);
}

void Lamp::setBackground(quint32 colour)
{
    m_colour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, FromWindowsColour(colour));
    setPalette(p);
}

} // namespace platform
