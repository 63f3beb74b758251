#include "platform/Pause.h"

#include <QEventLoop>
#include <QTimer>

namespace platform {
namespace {
Pauser *installed = nullptr;
}

void Pauser::setInstance(Pauser *pauser)
{
    installed = pauser;
}

void Pause(int milliseconds)
{
    if (installed) {
        installed->pause(milliseconds);
        return;
    }
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace platform
