#pragma once

#include <Qt>

class QWidget;

// The operator's keys as the window system hands them to the program: queued
// behind whatever is pending and delivered by the event loop when it takes
// the operator's input, not at once as QTest's key clicks are. A wait that
// holds the operator's input keeps such a key until it is over.

// Queues a press and a release of `key` for the (shown) window `window`.
void QueueOperatorKey(QWidget *window, Qt::Key key);
