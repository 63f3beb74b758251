#include "platform/SerialLine.h"

#include "platform/InstallSettings.h"

#include <poll.h>
#include <sys/stat.h>

namespace platform {
namespace {

// A byte takes about a millisecond at 9600 baud; a device that has not taken
// a few bytes in this time is not going to, and the caller must not hang.
constexpr int kWriteLimitMs = 250;

} // namespace

QString SerialDevicePath(int portNumber)
{
    if (portNumber < 1)
        return {};
    QString path = InstallSetting(QStringLiteral("relay_device"));
    path.replace(QStringLiteral("{n}"), QString::number(portNumber));
    path.replace(QStringLiteral("{index}"), QString::number(portNumber - 1));
    return path;
}

SerialLine::SerialLine(QObject *parent)
    : QObject(parent)
{
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLine::deliverReceived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLine::onError);
}

SerialLine::~SerialLine()
{
    close();
}

void SerialLine::setPortNumber(int portNumber)
{
    if (portNumber == m_portNumber)
        return;
    m_portNumber = portNumber;
    close();
}

bool SerialLine::open()
{
    const QString path = SerialDevicePath(m_portNumber);
    if (m_port.isOpen()) {
        if (path == m_openPath && isAttached())
            return true;
        close();
    }
    if (path.isEmpty())
        return false;
    m_port.setPortName(path);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_port.clearError();
        return false;
    }
    m_port.clearError();
    m_openPath = path;
    ++m_opening;
    return true;
}

void SerialLine::send(const QByteArray &bytes)
{
    if (!m_port.isOpen())
        return;
    m_port.write(bytes);
    if (m_port.isOpen() && m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(kWriteLimitMs);
}

void SerialLine::close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_openPath.clear();
}

// Whether the open line still leads to the device at its path: not hung up
// (the adapter unplugged, the far end of a pty gone) and not replaced by
// another device under the same name.
bool SerialLine::isAttached() const
{
    if (m_port.error() != QSerialPort::NoError)
        return false;
    const int descriptor = int(m_port.handle());
    if (descriptor < 0)
        return false;
    pollfd state{descriptor, POLLOUT, 0};
    if (::poll(&state, 1, 0) < 0 || (state.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return false;
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0 || ::stat(m_openPath.toLocal8Bit().constData(), &named) != 0)
        return false;
    return opened.st_rdev == named.st_rdev && opened.st_ino == named.st_ino;
}

void SerialLine::deliverReceived()
{
    const QByteArray received = m_port.readAll();
    for (const char byte : received)
        emit characterReceived(int(static_cast<unsigned char>(byte)));
}

void SerialLine::onError(QSerialPort::SerialPortError error)
{
    // A device that has gone (a USB adapter pulled out, the far end of a pty
    // closed) keeps its descriptor readable with nothing but errors, which
    // would wake the event loop over and over: let go of it. Not here but
    // once the port's own code has returned, and only if the line has not
    // been opened anew meanwhile. The next command opens whatever is at the
    // path by then.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    const quint64 opening = m_opening;
    QMetaObject::invokeMethod(
        this,
        [this, opening] {
            if (opening == m_opening && m_port.isOpen() && m_port.error() != QSerialPort::NoError)
                close();
        },
        Qt::QueuedConnection);
}

} // namespace platform
