#include "platform/Pause.h"
#include "platform/Timer.h"

#include "support/OperatorInput.h"
#include "support/Wait.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The real pause: the caller is held for its time while other handlers run,
// and the waiting handler's own event, given again meanwhile (a second click,
// a tick falling due), is dropped: not run inside the wait, not made up after.
TEST(PauseTest, HandlersOwnEventDuringItsWaitIsDroppedWhileOthersRun)
{
    QObject context;
    platform::Timer ownTimer;
    platform::Timer otherTimer;
    int ownEntries = 0;
    int otherTicks = 0;
    bool ownRunning = false;
    bool reentered = false;
    bool givenAgain = false;

    platform::ConnectHandler(&ownTimer, &platform::Timer::tick, &context, [&] {
        if (ownRunning)
            reentered = true;
        ownRunning = true;
        ++ownEntries;
        platform::Pause(120);
        ownRunning = false;
    });
    platform::ConnectHandler(&otherTimer, &platform::Timer::tick, &context, [&] {
        ++otherTicks;
        if (ownRunning && !givenAgain) {
            givenAgain = true;
            emit ownTimer.tick();
        }
    });

    otherTimer.setPeriod(10);
    QElapsedTimer clock;
    clock.start();
    emit ownTimer.tick();
    const qint64 held = clock.elapsed();
    otherTimer.setPeriod(0);
    QCoreApplication::processEvents();

    EXPECT_TRUE(givenAgain);
    EXPECT_FALSE(reentered);
    EXPECT_EQ(ownEntries, 1);
    EXPECT_GE(held, 120);
    // The other timer's ticks were handled while the first handler waited.
    EXPECT_GT(otherTicks, 0);
}

TEST(PauseTest, GuardLetsTheHandlerRunAgainAfterItReturns)
{
    int calls = 0;
    platform::GuardedHandler handler([&] { ++calls; });
    handler();
    handler();
    EXPECT_EQ(calls, 2);
}

TEST(PauseTest, NestedCallOfTheSameHandlerIsDropped)
{
    int calls = 0;
    std::function<void()> self;
    platform::GuardedHandler handler([&] {
        ++calls;
        self();
    });
    self = [&] { handler(); };
    handler();
    EXPECT_EQ(calls, 1);
}

namespace {

class KeyLog : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

} // namespace

// The operator's keys that come during a pause are kept for after it, in the
// order they came: nothing the operator does can act (and open a dialog)
// inside the pause.
TEST(PauseTest, OperatorsKeysActAfterThePause)
{
    KeyLog window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &window; }));

    QueueOperatorKey(&window, Qt::Key_A);
    QueueOperatorKey(&window, Qt::Key_B);
    platform::Pause(50);
    EXPECT_TRUE(window.keys.isEmpty());

    EXPECT_TRUE(WaitUntil([&] { return window.keys.size() == 2; }));
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_A, Qt::Key_B}));
}

// A menu item can be triggered inside a wait with no input event for the
// wait to hold (a desktop panel's D-Bus call): its handler runs after the
// wait, in turn with the work held meanwhile, with the checked state that
// the item reported; an item whose window is gone by then does nothing.
// Outside a wait an item acts at once.
TEST(PauseTest, MenuItemTriggeredInsideAWaitActsAfterIt)
{
    QObject context;
    auto closedWindow = std::make_unique<QObject>();
    QAction plain;
    QAction check;
    check.setCheckable(true);
    QAction orphan;
    QStringList log;
    platform::ConnectMenuItem(&plain, &context, [&] {
        log << (platform::WaitInProgress() ? QStringLiteral("plain inside a wait")
                                           : QStringLiteral("plain"));
    });
    platform::ConnectMenuItem(&check, &context,
                              [&](bool checked) { log << QStringLiteral("check %1").arg(checked); });
    platform::ConnectMenuItem(&orphan, closedWindow.get(), [&] { log << QStringLiteral("orphan"); });

    plain.trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("plain")});

    log.clear();
    QTimer::singleShot(10, [&] {
        plain.trigger();
        platform::RunOutsideWaits([&] { log << QStringLiteral("held"); });
        check.trigger();
        orphan.trigger();
        closedWindow.reset();
    });
    platform::Pause(60);
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
    WaitUntil([&] { return log.size() >= 3; }, 1000);
    EXPECT_EQ(log, (QStringList{QStringLiteral("plain"), QStringLiteral("held"),
                                QStringLiteral("check 1")}));
}

// Work held during a wait runs in the order it was asked for, but an item
// that opens a modal window does not hold the items behind it: they run
// while the window is open, never inside a wait.
TEST(PauseTest, HeldWorkBehindAModalWindowRunsWhileTheWindowIsOpen)
{
    QObject context;
    QAction item;
    QStringList log;
    QPointer<QDialog> window;
    platform::ConnectMenuItem(&item, &context, [&] {
        log << QStringLiteral("window");
        QDialog dialog;
        window = &dialog;
        // Closed by the held work below, or at the latest here, so that a
        // held item that waits for the window fails the test, not hangs it.
        QTimer::singleShot(3000, &dialog, &QDialog::reject);
        dialog.exec();
        log << QStringLiteral("window closed");
    });

    QTimer::singleShot(10, [&] {
        item.trigger();
        platform::RunOutsideWaits([&] {
            log << (window && window->isVisible() ? QStringLiteral("replaced, window open")
                                                  : QStringLiteral("replaced"));
            if (platform::WaitInProgress())
                log << QStringLiteral("inside a wait");
            // Asked for from inside the window's own loop: held behind
            // nothing, it runs there too.
            platform::Pause(1);
            platform::RunOutsideWaits([&] {
                log << QStringLiteral("second");
                if (window)
                    window->accept();
            });
        });
    });
    platform::Pause(60);
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();

    WaitUntil([&] { return log.contains(QStringLiteral("window closed")); }, 5000);
    EXPECT_EQ(log, (QStringList{QStringLiteral("window"), QStringLiteral("replaced, window open"),
                                QStringLiteral("second"), QStringLiteral("window closed")}))
        << log.join(u',').toStdString();
}
