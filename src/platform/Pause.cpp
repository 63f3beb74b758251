#include "platform/Pause.h"

#include <QCoreApplication>
#include <QTimer>

#include <deque>

namespace platform {
namespace {

Pauser *installed = nullptr;

int openWaits = 0;
std::deque<std::function<void()>> heldWork;
bool drainPosted = false;

void PostDrain();

// Runs the first held item. The drain for the rest is posted before it runs:
// an item may open a modal window, whose own event loop then serves the items
// behind it (a timetable replacement, a reload) instead of holding them until
// the window closes.
void DrainHeldWork()
{
    // A wait still open: its end posts the drain again.
    if (openWaits != 0 || heldWork.empty())
        return;
    std::function<void()> work = std::move(heldWork.front());
    heldWork.pop_front();
    if (!heldWork.empty())
        PostDrain();
    work();
}

// The drain goes through the event queue, never straight from the end of a
// wait: the handler that waited goes on after its wait and must have
// returned before the held work runs.
void PostDrain()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (drainPosted || !application)
        return;
    drainPosted = true;
    QMetaObject::invokeMethod(
        application,
        [] {
            drainPosted = false;
            DrainHeldWork();
        },
        Qt::QueuedConnection);
}

} // namespace

void Pauser::setInstance(Pauser *pauser)
{
    installed = pauser;
}

WaitScope::WaitScope()
{
    ++openWaits;
}

WaitScope::~WaitScope()
{
    if (--openWaits == 0 && !heldWork.empty())
        PostDrain();
}

bool WaitInProgress()
{
    return openWaits > 0;
}

void RunOutsideWaits(std::function<void()> work)
{
    heldWork.push_back(std::move(work));
    PostDrain();
}

void RunNowOrAfterWaits(std::function<void()> work)
{
    if (openWaits == 0 && heldWork.empty())
        work();
    else
        RunOutsideWaits(std::move(work));
}

void RunWaitLoop(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(kWaitEvents);
}

void Pause(int milliseconds)
{
    const WaitScope waiting;
    if (installed) {
        installed->pause(milliseconds);
        return;
    }
    RunWaitLoop(milliseconds);
}

} // namespace platform
