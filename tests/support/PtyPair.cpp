/*
 * Keeps a pseudo-terminal pair whose device end is reachable through a symbolic link: plugIn makes
 * a fresh raw 9600-baud pair and the link, unplug closes both ends and removes the link. The test
 * side reads and writes the non-blocking board end; read waits with poll up to a time limit, drain
 * takes what is buffered, and sentSoFar relies on a marker written at the device end to know that
 * all earlier bytes have arrived.
 */
#include "support/PtyPair.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair(const QString &linkPath)
    : m_link(linkPath)
{
    plugIn();
}

PtyPair::~PtyPair()
{
    unplug();
}

bool PtyPair::plugIn()
{
    // Closing any previous pair first makes plugIn repeatable and frees the link name for the new
    // link.
    unplug();
    // Raw mode turns off line editing and echo, so bytes pass unchanged in both directions.
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    char name[256] = {};
    int board = -1;
    int device = -1;
    if (::openpty(&board, &device, name, &raw, nullptr) != 0)
        return false;
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);
    ::fcntl(board, F_SETFD, FD_CLOEXEC);
    ::fcntl(device, F_SETFD, FD_CLOEXEC);
    m_board = board;
    m_device = device;
    m_devicePath = QString::fromLocal8Bit(name);
    // Returns false when the link cannot be made, for instance when a file already has that name,
    // though the pair stays open.
    return ::symlink(name, QFile::encodeName(m_link).constData()) == 0;
}

void PtyPair::unplug()
{
    if (m_board >= 0)
        ::close(m_board);
    if (m_device >= 0)
        ::close(m_device);
    m_board = m_device = -1;
    m_devicePath.clear();
    ::unlink(QFile::encodeName(m_link).constData());
}

QByteArray PtyPair::read(int count, int limitMs)
{
    QByteArray received;
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_board >= 0 && received.size() < count) {
        // Each poll waits only for the time left; with limitMs 2000 and 1500 ms gone it waits at
        // most 500 ms.
        const int left = limitMs - int(elapsed.elapsed());
        if (left <= 0)
            break;
        pollfd ready{m_board, POLLIN, 0};
        // A timeout or an interrupted poll loops back to recompute the time left, which ends the
        // loop once it runs out.
        if (::poll(&ready, 1, left) <= 0)
            continue;
        char byte = 0;
        // One byte at a time, so at most `count` bytes are taken and nothing after them is
        // consumed.
        const ssize_t got = ::read(m_board, &byte, 1);
        if (got == 1)
            received.append(byte);
        else if (got < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return received;
}

QByteArray PtyPair::drain()
{
    QByteArray received;
    char buffer[256];
    while (m_board >= 0) {
        // The board end is non-blocking, so the read fails at once on an empty buffer and the loop
        // stops instead of waiting.
        const ssize_t got = ::read(m_board, buffer, sizeof buffer);
        if (got <= 0)
            break;
        received.append(buffer, got);
    }
    return received;
}

QByteArray PtyPair::sentSoFar(int limitMs)
{
    // The program only ever sends 'A', 'B' and 'C'.
    constexpr char kMarker = '#';
    // The marker enters at the device end, so it reaches the board end after everything the
    // program wrote there before it.
    if (m_device < 0 || ::write(m_device, &kMarker, 1) != 1)
        return "(no end marker)";
    QByteArray received;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const int left = limitMs - int(elapsed.elapsed());
        // With no time left the loop reads nothing and reports the missing marker.
        const QByteArray next = left > 0 ? read(1, left) : QByteArray();
        if (next.isEmpty())
            return received + " (no end marker)";
        if (next.front() == kMarker)
            return received;
        received += next;
    }
}

void PtyPair::answer(const QByteArray &bytes)
{
    // A short write fails the current test rather than returning a result.
    if (m_board >= 0 && ::write(m_board, bytes.constData(), size_t(bytes.size())) != bytes.size())
        ADD_FAILURE() << "the board's answer did not go out whole";
}
