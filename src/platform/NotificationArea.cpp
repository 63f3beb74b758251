/*
 * Answers whether a notification area exists, from the installed test host when one is set,
 * otherwise from Qt at each call.
 */
#include "platform/NotificationArea.h"

#include <QSystemTrayIcon>

namespace platform {
namespace {
NotificationAreaHost *installed = nullptr;
}

void NotificationAreaHost::setInstance(NotificationAreaHost *host)
{
    installed = host;
}

bool NotificationAreaAvailable()
{
    if (installed)
        return installed->available();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace platform
