#pragma once

#include <QElapsedTimer>
#include <QHash>

#include <sys/types.h>

// What the threads of a process have taken so far, from the scheduler's own
// accounts: the time each thread has run in nanoseconds (the first field of
// /proc/PID/task/TID/schedstat) and the times it went to sleep of its own
// accord (voluntary_ctxt_switches in .../status), each of which is followed
// by a wakeup. /proc/PID/stat counts in ticks of 10 ms, too coarse to compare
// two programs that each take about a millisecond a second.
struct ThreadTimes {
    qint64 runNs = 0;
    qint64 wakeups = 0;
};

// By thread id; empty when the process is gone.
QHash<int, ThreadTimes> ReadThreadTimes(pid_t pid);

// The processor time and wakeups of all the threads of a process over a span
// of wall-clock time.
struct ThreadCpuUse {
    double wallSeconds = 0;
    qint64 runNs = 0;
    qint64 wakeups = 0;
    qint64 mainRunNs = 0; // the main thread's share: the event loop
    qint64 mainWakeups = 0;
    int threads = 0;        // threads seen in the span
    int threadsStarted = 0; // of those, started within it
    int threadsEnded = 0;   // of those, ended within it
    bool measured() const { return wallSeconds > 0; }
    double percentOfCore() const { return measured() ? double(runNs) / 1e9 / wallSeconds * 100 : 0; }
    double secondsPerHour() const { return measured() ? double(runNs) / 1e9 / wallSeconds * 3600 : 0; }
    double wakeupsPerSecond() const { return measured() ? double(wakeups) / wallSeconds : 0; }
    double microsecondsPerWakeup() const { return wakeups > 0 ? double(runNs) / 1e3 / double(wakeups) : 0; }
};

// Counts a process's threads' time from start() to stop(). A thread's time
// is read from its own files, which go with it: sample() between the two
// keeps what each thread had taken by then, so that a thread that ends within
// the span counts up to its last sample (at most one sampling interval of its
// work is lost) and one that starts within it counts from zero. The program's
// and the bare window's threads (Qt's, mpv's) live as long as the process.
class ThreadCpuMeter
{
public:
    explicit ThreadCpuMeter(pid_t pid)
        : m_pid(pid)
    {
    }
    bool started() const { return m_wall.isValid(); }
    void start();
    void sample();
    ThreadCpuUse stop();

private:
    pid_t m_pid;
    QElapsedTimer m_wall;
    QHash<int, ThreadTimes> m_atStart;
    QHash<int, ThreadTimes> m_latest; // each thread as last seen
    QHash<int, bool> m_alive;         // seen in the last sample
};
