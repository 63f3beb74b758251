#pragma once

#include "support/PtyPair.h"

#include <QString>

// The relay device pattern that puts the board of COM n at `folder`/relay-n.
QString RelayDevicePattern(const QString &folder);
// Where the board of COM `port` is plugged in under that pattern.
QString RelayBoardLink(const QString &folder, int port);

// For a fixture whose system talks to the relay board: a board on a pty as
// COM `port` under `folder`, and the program pointed there through the
// installation's relay_device for the board's lifetime. sentSoFar() tells
// what the system sent it.
class PtyRelayBoard : public PtyPair
{
public:
    explicit PtyRelayBoard(const QString &folder, int port = 1);
    ~PtyRelayBoard();

private:
    QString m_devicePatternBefore;
};
