/*
 * Measures a process's processor time and voluntary switches per thread from the scheduler's /proc
 * accounts. ReadThreadTimes lists the task folder and parses two files for each thread.
 * ThreadCpuMeter snapshots every thread at start(), folds each sample() into a per-thread "latest"
 * table and a liveness table, and subtracts start from latest at stop(). start() must come first:
 * started() is true only once the wall timer runs, and sample() and stop() do nothing before that.
 */
#include "ThreadCpu.h"

#include <QDir>
#include <QFile>

namespace {

// Returns the text before the first space as a number: "123456 789 10" gives 123456. With no
// space, indexOf gives -1 and left(-1) keeps the whole line.
qint64 FirstField(const QByteArray &line)
{
    return line.left(line.indexOf(' ')).trimmed().toLongLong();
}

qint64 StatusField(const QByteArray &status, const QByteArray &name)
{
    // Searching for "\nname:" matches only a whole field name at the start of a line, not a longer
    // name that ends with it.
    const qsizetype at = status.indexOf('\n' + name + ':');
    if (at < 0)
        return 0;
    // Skips the newline, the name and the colon: for "\nvoluntary_ctxt_switches:\t42\n" the rest
    // is "\t42", which trims to 42.
    const qsizetype from = at + 1 + name.size() + 1;
    const qsizetype end = status.indexOf('\n', from);
    // With no newline after the field, the value runs to the end of the text.
    return status.mid(from, end < 0 ? -1 : end - from).trimmed().toLongLong();
}

// Reports through ok whether the file opened, because an empty result alone could also be an empty
// file.
QByteArray ReadAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

QHash<int, ThreadTimes> ReadThreadTimes(pid_t pid)
{
    QHash<int, ThreadTimes> times;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // Each subfolder of task is named by a thread id; a process that is gone gives no folders and
    // so an empty table.
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        bool schedOk = false, statusOk = false;
        const QByteArray sched = ReadAll(tasks + u'/' + id + QStringLiteral("/schedstat"), &schedOk);
        const QByteArray status = ReadAll(tasks + u'/' + id + QStringLiteral("/status"), &statusOk);
        if (!schedOk || !statusOk)
            continue; // ended while being read
        times.insert(id.toInt(), {FirstField(sched), StatusField(status, "voluntary_ctxt_switches")});
    }
    return times;
}

void ThreadCpuMeter::start()
{
    // The start snapshot is also the first "latest", so a thread never seen again still counts
    // zero rather than missing.
    m_atStart = ReadThreadTimes(m_pid);
    m_latest = m_atStart;
    m_alive.clear();
    for (auto it = m_atStart.cbegin(); it != m_atStart.cend(); ++it)
        m_alive.insert(it.key(), true);
    m_wall.start();
}

void ThreadCpuMeter::sample()
{
    if (!started())
        return;
    const QHash<int, ThreadTimes> now = ReadThreadTimes(m_pid);
    // Only threads already known are marked here; the loop below adds the ones that are new.
    for (auto it = m_alive.begin(); it != m_alive.end(); ++it)
        it.value() = now.contains(it.key());
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A thread absent from now keeps its last values in m_latest, so its time up to that
        // sample still counts.
        m_latest.insert(it.key(), it.value());
        m_alive.insert(it.key(), true);
    }
}

ThreadCpuUse ThreadCpuMeter::stop()
{
    ThreadCpuUse use;
    if (!started())
        return use;
    // A final sample takes each thread's time up to this moment.
    sample();
    use.wallSeconds = double(m_wall.elapsed()) / 1000.0;
    for (auto it = m_latest.cbegin(); it != m_latest.cend(); ++it) {
        // A thread started within the span is not in m_atStart and gets zero values, so all its
        // time counts.
        const ThreadTimes from = m_atStart.value(it.key());
        const qint64 runNs = it.value().runNs - from.runNs;
        const qint64 wakeups = it.value().wakeups - from.wakeups;
        use.runNs += runNs;
        use.wakeups += wakeups;
        // The main thread's id equals the process id.
        if (it.key() == int(m_pid)) {
            use.mainRunNs = runNs;
            use.mainWakeups = wakeups;
        }
        ++use.threads;
        use.threadsStarted += !m_atStart.contains(it.key());
        // A thread is counted as ended when the final sample did not find it.
        use.threadsEnded += !m_alive.value(it.key());
    }
    return use;
}
