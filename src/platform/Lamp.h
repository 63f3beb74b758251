#pragma once

#include <QLabel>

namespace platform {

// A picture box used as a lamp: its whole face is one background colour,
// given as a Windows colour value 0x00BBGGRR.
class Lamp : public QLabel
{
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent = nullptr);

    void setBackground(quint32 colour);
    quint32 background() const { return m_colour; }

private:
    quint32 m_colour = 0;
};

// Converts a Windows colour value 0x00BBGGRR.
QColor FromWindowsColour(quint32 colour);
quint32 ToWindowsColour(const QColor &colour);

} // namespace platform
