#include "platform/TextCanvas.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

// Counts the paint events and the queued calls that the object it watches
// receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    int queuedCalls = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        else if (event->type() == QEvent::MetaCall)
            ++queuedCalls;
        return false;
    }
};

void HandlePendingEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The clocks clear their canvas and write their text again on every tick:
// only a text that differs from the one on screen (its words, place or
// colour) is painted.
TEST(TextCanvas, PaintsOnlyWhatChanged)
{
    platform::TextCanvas canvas;
    canvas.resize(80, 20);
    canvas.drawText(0, 0, QStringLiteral("07:05:09"));
    canvas.show();
    HandlePendingEvents();
    PaintCounter counter;
    canvas.installEventFilter(&counter);

    canvas.clear();
    canvas.drawText(0, 0, QStringLiteral("07:05:09"));
    HandlePendingEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(canvas.text(), QStringLiteral("07:05:09"));

    const struct {
        const char *change;
        QPoint at;
        QColor colour;
        const char *text;
    } changes[] = {
        {"another text", QPoint(0, 0), QColor(), "07:05:10"},
        {"another place", QPoint(2, 0), QColor(), "07:05:10"},
        {"another colour", QPoint(2, 0), QColor(Qt::red), "07:05:10"},
    };
    int paints = 0;
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        canvas.setTextColour(c.colour);
        canvas.clear();
        canvas.drawText(c.at.x(), c.at.y(), QString::fromUtf8(c.text));
        HandlePendingEvents();
        EXPECT_EQ(counter.paints, ++paints);
    }

    canvas.clear();
    HandlePendingEvents();
    EXPECT_EQ(counter.paints, ++paints);
    EXPECT_EQ(canvas.text(), QString());
}

// The clocks write their one text twice a second: the same text again costs
// the event loop nothing (no paint, and no queued compare that would wake it
// once more); another text, or a clear in the same event, is still judged
// against what is on screen.
TEST(TextCanvas, OneTextWrittenAgainCostsNoEvent)
{
    platform::TextCanvas canvas;
    canvas.resize(80, 20);
    canvas.showText(0, 0, QStringLiteral("07:05:09"));
    canvas.show();
    HandlePendingEvents();
    PaintCounter counter;
    canvas.installEventFilter(&counter);

    canvas.showText(0, 0, QStringLiteral("07:05:09"));
    HandlePendingEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(counter.queuedCalls, 0);

    canvas.showText(0, 0, QStringLiteral("07:05:10"));
    HandlePendingEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(canvas.text(), QStringLiteral("07:05:10"));

    canvas.drawText(0, 8, QStringLiteral("x"));
    canvas.showText(0, 0, QStringLiteral("07:05:10"));
    HandlePendingEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(canvas.text(), QStringLiteral("07:05:10"));

    canvas.clear();
    HandlePendingEvents();
    canvas.showText(0, 0, QStringLiteral("07:05:10"));
    HandlePendingEvents();
    EXPECT_EQ(counter.paints, 3);
}
