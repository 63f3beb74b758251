/*
 * Plays the relay board on a pseudo-terminal: the device end is published through a symlink at the
 * given path, and collect reads the board end without blocking, stamping each byte with the time
 * it was read.
 */
#include "RelayCapture.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

RelayCapture::RelayCapture(const QString &linkPath)
    : m_link(linkPath)
{
    // Raw mode at 9600 turns off line editing and translation, so the program's command bytes
    // arrive as sent.
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    char name[256] = {};
    if (::openpty(&m_board, &m_device, name, &raw, nullptr) != 0) {
        m_board = m_device = -1;
        return;
    }
    ::fcntl(m_board, F_SETFL, ::fcntl(m_board, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_board, F_SETFD, FD_CLOEXEC);
    // Held open here as well: the program closes its line after each switch
    // command, and a pty whose last device end closes hangs up.
    ::fcntl(m_device, F_SETFD, FD_CLOEXEC);
    // If the link cannot be made, both ends are closed and marked -1, so collect and the
    // destructor do nothing.
    if (::symlink(name, QFile::encodeName(m_link).constData()) != 0) {
        ::close(m_board);
        ::close(m_device);
        m_board = m_device = -1;
    }
}

RelayCapture::~RelayCapture()
{
    if (m_board >= 0) {
        ::close(m_board);
        ::close(m_device);
        ::unlink(QFile::encodeName(m_link).constData());
    }
}

void RelayCapture::collect(int limitMs)
{
    if (m_board < 0)
        return;
    pollfd ready{m_board, POLLIN, 0};
    // Waits up to limitMs for the first byte (0 only drains), then reads until the non-blocking
    // read returns nothing; bytes from one read share one timestamp.
    if (::poll(&ready, 1, limitMs) <= 0)
        return;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::read(m_board, buffer, sizeof buffer);
        if (got <= 0)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (ssize_t i = 0; i < got; ++i)
            m_received.append({buffer[i], now});
    }
}
