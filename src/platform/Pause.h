#pragma once

#include <QAction>
#include <QEventLoop>
#include <QObject>
#include <QPointer>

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

// Runs `work` at once where no wait is open and no held work is waiting to
// run before it; otherwise as RunOutsideWaits does.
void RunNowOrAfterWaits(std::function<void()> work);

// Wraps an event handler so that it is never entered again while it runs:
// an event that arrives while the handler waits in a Pause (a timer tick
// falling due, a listener's message) is dropped, not made up afterwards. (A
// click meanwhile is not dropped: the wait keeps it, and it acts after the
// handler has returned.) Every handler of the system is connected through
// ConnectHandler, or through ConnectMenuItem where it is a menu item's.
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

// Connects an item of the menu bar or of the notification-area icon's menu
// to its handler, guarded as ConnectHandler does. A wait holds back the
// operator's clicks, but an item can also be triggered without any: desktop
// panels that show the icon's menu themselves, and global menu bars, deliver
// the choice as a D-Bus call, which a wait handles like any other message.
// The handler, which may open a modal window or do lasting work, therefore
// runs at once only where no wait is open, and otherwise once the open waits
// have ended. Every menu and notification-area item is connected through
// ConnectMenuItem; a handler that takes the item's checked state gets the
// state the item reported when it was triggered.
template <typename Handler>
QMetaObject::Connection ConnectMenuItem(QAction *item, QObject *context, Handler handler)
{
    const GuardedHandler<Handler> guarded(std::move(handler));
    const QPointer<QObject> receiver(context);
    return QObject::connect(item, &QAction::triggered, context, [guarded, receiver](bool checked) {
        RunNowOrAfterWaits([guarded, receiver, checked] {
            if (receiver)
                guarded(checked);
        });
    });
}

} // namespace platform
