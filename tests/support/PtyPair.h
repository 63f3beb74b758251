#pragma once

#include <QByteArray>
#include <QString>

// A pty pair standing in for the relay board and its cable. The program
// opens the device end through `linkPath`, a symbolic link in the way a USB
// adapter's device node names whatever is plugged in; the test reads what
// the program sent and answers through the board end. The fixture holds the
// device end open as well, so that the program closing its line does not
// hang the pair up.
class PtyPair
{
public:
    explicit PtyPair(const QString &linkPath);
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isPlugged() const { return m_board >= 0; }
    // The pty behind the link.
    QString devicePath() const { return m_devicePath; }

    // What the program has sent: waits until `count` bytes have come (bytes
    // pass through the kernel's pty buffer on their own schedule) or
    // `limitMs` has passed, and returns what came, at most `count` bytes.
    QByteArray read(int count, int limitMs = 2000);
    // Whatever has come so far, without waiting.
    QByteArray drain();
    // Everything the program has sent until now, and so also that it sent
    // nothing: a marker of the test's own is written at the device end, and
    // the pty keeps the order of what reaches it, so once the marker comes
    // through, every byte the program sent before it has come too. Ends with
    // " (no end marker)" when the marker does not come within `limitMs`.
    QByteArray sentSoFar(int limitMs = 2000);
    // The board's answer.
    void answer(const QByteArray &bytes);

    // Pulls the cable: both ends close and the link goes.
    void unplug();
    // Plugs a board back in: a fresh pair behind the same link.
    bool plugIn();

private:
    QString m_link;
    QString m_devicePath;
    int m_board = -1;
    int m_device = -1;
};
