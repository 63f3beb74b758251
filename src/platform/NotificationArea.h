#pragma once

namespace platform {

// Whether the desktop has a notification area that can hold the program's
// icon right now. A bare X server, the offscreen platform and some Wayland
// desktops have none; a panel that starts later brings one.
bool NotificationAreaAvailable();

// Replaces the answer (tests only: the offscreen platform never has one).
class NotificationAreaHost
{
public:
    virtual ~NotificationAreaHost() = default;
    virtual bool available() = 0;
    static void setInstance(NotificationAreaHost *host);
};

} // namespace platform
