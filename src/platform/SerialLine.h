#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace platform {

// The device behind COM port `portNumber`, from the installation setting
// "relay_device": "{n}" stands for the number and "{index}" for the number
// less one (COM1 is /dev/ttyS0 by default). Empty for a number below 1,
// which names no port.
QString SerialDevicePath(int portNumber);

// A serial line at 9600 baud, 8 data bits, no parity, one stop bit, addressed
// by its COM number as the operator knows it. Nothing here reports a failure:
// a line that cannot be opened or written simply carries nothing, and the
// next command tries the device afresh, so a board that was unplugged and
// plugged back is reached again without a restart.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    explicit SerialLine(QObject *parent = nullptr);
    ~SerialLine() override;

    // A new number closes a line that is open on the old one, so the next
    // command goes out on the new port.
    void setPortNumber(int portNumber);
    int portNumber() const { return m_portNumber; }

    // Opens the line. A line that is already open on the device its number
    // names, and still attached, is kept as it is; one whose device has gone
    // or changed is opened anew. Returns whether the line is open.
    bool open();
    // Writes the bytes and waits, briefly, until the device has taken them,
    // so that a close right after loses nothing.
    void send(const QByteArray &bytes);
    void close();
    bool isOpen() const { return m_port.isOpen(); }

signals:
    // One per byte received, with the byte's value 0..255.
    void characterReceived(int code);

private:
    bool isAttached() const;
    void deliverReceived();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    int m_portNumber = 1;
    QString m_openPath;
    // Counts the openings, so that a close meant for a dead line is not
    // carried out on its successor.
    quint64 m_opening = 0;
};

} // namespace platform
