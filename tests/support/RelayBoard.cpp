/*
 * Puts a pty relay board at folder/relay-n and points the installation's relay_device setting at
 * that pattern for the board's lifetime, putting the previous value back on destruction.
 */
#include "support/RelayBoard.h"

#include "platform/InstallSettings.h"

namespace {

const QString kDeviceKey = QStringLiteral("relay_device");

} // namespace

QString RelayDevicePattern(const QString &folder)
{
    // {n} stays as written in the pattern; with port 1 the board's link is folder/relay-1.
    return folder + QStringLiteral("/relay-{n}");
}

QString RelayBoardLink(const QString &folder, int port)
{
    return folder + QStringLiteral("/relay-") + QString::number(port);
}

PtyRelayBoard::PtyRelayBoard(const QString &folder, int port)
    : PtyPair(RelayBoardLink(folder, port))
    , m_devicePatternBefore(platform::InstallSetting(kDeviceKey))
{
    platform::WriteInstallSetting(kDeviceKey, RelayDevicePattern(folder));
}

PtyRelayBoard::~PtyRelayBoard()
{
    platform::WriteInstallSetting(kDeviceKey, m_devicePatternBefore);
}
