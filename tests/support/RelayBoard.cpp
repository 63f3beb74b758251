#include "support/RelayBoard.h"

namespace {

constexpr char kDeviceVariable[] = "VEMRA_RELAY_DEVICE";

} // namespace

QString RelayDevicePattern(const QString &folder)
{
    return folder + QStringLiteral("/relay-{n}");
}

QString RelayBoardLink(const QString &folder, int port)
{
    return folder + QStringLiteral("/relay-") + QString::number(port);
}

PtyRelayBoard::PtyRelayBoard(const QString &folder, int port)
    : PtyPair(RelayBoardLink(folder, port))
    , m_devicePatternBefore(qgetenv(kDeviceVariable))
    , m_hadDevicePattern(qEnvironmentVariableIsSet(kDeviceVariable))
{
    qputenv(kDeviceVariable, RelayDevicePattern(folder).toUtf8());
}

PtyRelayBoard::~PtyRelayBoard()
{
    if (m_hadDevicePattern)
        qputenv(kDeviceVariable, m_devicePatternBefore);
    else
        qunsetenv(kDeviceVariable);
}
