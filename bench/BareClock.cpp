// vemra-bench-bare-clock: the yardstick for the program's idle cost. A bare
// Qt Widgets window with one label showing the time of day, written again
// twice a second as the program's clock is (its bell clock and daily jobs
// wake it at each half second); the label repaints when its text changes,
// once a second. The benchmark runs it beside the program, on the same
// platform plug-in, and compares what both take while no row is due.

#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel clock;
    const auto show = [&clock] {
        clock.setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    };
    show();
    clock.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &clock, show);
    timer.start(500);
    return app.exec();
}
