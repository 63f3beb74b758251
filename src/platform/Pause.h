#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>

namespace platform {

// The blocking pause that holds an event handler for a number of
// milliseconds. The window, the other timers and the listeners stay alive
// meanwhile: events go on being handled inside the pause.
void Pause(int milliseconds);

// Replaces how a pause passes its time (tests only: a pause that moves a test
// clock instead of waiting); nullptr restores the real pause.
class Pauser
{
public:
    virtual ~Pauser() = default;
    virtual void pause(int milliseconds) = 0;
    static void setInstance(Pauser *pauser);
};

// Wraps an event handler so that it is never entered again while it runs:
// an event that arrives while the handler waits in a Pause (a timer tick
// falling due, a second click) is dropped, not made up afterwards. Every
// handler of the system is connected through ConnectHandler.
template <typename Handler>
class GuardedHandler
{
public:
    explicit GuardedHandler(Handler handler)
        : m_handler(std::move(handler))
        , m_busy(std::make_shared<bool>(false))
    {
    }

    template <typename... Args>
    void operator()(Args &&...args) const
    {
        if (*m_busy)
            return;
        *m_busy = true;
        struct Release {
            bool &busy;
            ~Release() { busy = false; }
        } release{*m_busy};
        if constexpr (std::is_invocable_v<const Handler &, Args...>)
            std::invoke(m_handler, std::forward<Args>(args)...);
        else
            std::invoke(m_handler);
    }

private:
    Handler m_handler;
    std::shared_ptr<bool> m_busy;
};

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectHandler(Sender *sender, Signal signal, QObject *context,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context, GuardedHandler<Handler>(std::move(handler)));
}

} // namespace platform
