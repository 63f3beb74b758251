#pragma once

#include <QEventLoop>
#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>

namespace platform {

// The blocking pause that holds an event handler for a number of
// milliseconds. The other timers and the listeners stay alive meanwhile:
// their events go on being handled inside the pause. The operator's clicks
// and keys are not: they wait in the queue and act once the pause is over,
// so that nothing the operator does (a file dialog, a message box) can open
// inside the pause and hold it, and with it a bell, past its time.
void Pause(int milliseconds);

// How the events inside every wait of a handler are handled: everything but
// the operator's input, which is kept for after the wait.
inline constexpr QEventLoop::ProcessEventsFlag kWaitEvents = QEventLoop::ExcludeUserInputEvents;

// The real pause's own wait, whoever asked for it: a local event loop that
// runs for `milliseconds` with kWaitEvents. For a Pauser that wants a real
// wait of another length.
void RunWaitLoop(int milliseconds);

// Replaces how a pause passes its time (tests only: a pause that moves a test
// clock instead of waiting); nullptr restores the real pause. It runs inside
// the pause's WaitScope, as the real one does.
class Pauser
{
public:
    virtual ~Pauser() = default;
    virtual void pause(int milliseconds) = 0;
    static void setInstance(Pauser *pauser);
};

// Marks a span in which a handler waits in place: the pause, a network read,
// and a load as a whole (which waits for the weather page inside). Work
// handed to RunOutsideWaits is held back while any such span is open.
class WaitScope
{
public:
    WaitScope();
    ~WaitScope();
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;
};

// True while a WaitScope is open anywhere in the program.
bool WaitInProgress();

// Runs `work` from the event loop once no WaitScope is open, in the order
// given. A handler that waits does not get it inside any of its waits: work
// asked for in its first wait is not run in its second either, but after the
// handler has returned to the event loop. Use it for what must never run
// inside a wait (a reload, a dialog asked for by a listener).
void RunOutsideWaits(std::function<void()> work);

// Wraps an event handler so that it is never entered again while it runs:
// an event that arrives while the handler waits in a Pause (a timer tick
// falling due, a listener's message) is dropped, not made up afterwards. (A
// click meanwhile is not dropped: the wait keeps it, and it acts after the
// handler has returned.) Every handler of the system is connected through
// ConnectHandler.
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
