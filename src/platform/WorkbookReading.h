#pragma once

#include "platform/WorkbookAnswer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QProcess;

namespace platform {

// The time and the memory (address space) that the workbook reader may take
// over one workbook. A sheet at the reader's bounds is read in a second or
// two and a few hundred MiB; a reader past either limit is stopped. Its
// processor time is bounded too, a few seconds past the time limit, and it
// ends with the program that started it, however that program ends (the
// program's thread that started it, strictly: start it from the event loop's
// thread).
inline constexpr int kWorkbookReadingTimeLimitMs = 10000;
inline constexpr quint64 kWorkbookReaderAddressSpace = 768ull * 1024 * 1024;

// Reads the first sheet of a workbook in the workbook reader, the helper
// program vemra-workbook-reader beside the running program, started afresh
// for each reading. Nothing waits for it: `done` is called once, from the
// event loop and never before the constructor has returned, when the reader
// has answered, ended or run out of time. A reader that cannot be started,
// crashes, is stopped at its limits or answers anything but one valid answer
// within the bounds of WorkbookAnswer.h gives a reading that is not read,
// with the reason.
//
// Destroying a WorkbookReading stops its reader and drops its answer: `done`
// is then not called. `done` must not delete the WorkbookReading itself
// (deleteLater does).
class WorkbookReading : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const SheetReading &reading)>;

    WorkbookReading(const QString &path, int columns, Done done, QObject *parent = nullptr);
    ~WorkbookReading() override;

private:
    void takeAnswer();
    void readerEnded(int exitCode, bool crashed);
    void readerNotStarted();
    void deliver(SheetReading reading);

    QString m_path;
    int m_columns;
    Done m_done;
    QProcess *m_reader;
    QTimer m_limit;
    QByteArray m_answer;
    bool m_timedOut = false;
    bool m_answerTooLong = false;
    bool m_delivered = false;
};

// The reader's path: vemra-workbook-reader in the running program's folder,
// where the build and the installation put it.
QString WorkbookReaderProgram();

// Tests only: the reader is `program` (one that crashes, hangs or answers
// nonsense) with the time limit `timeLimitMs`; an empty program restores the
// real reader and its limit.
void SetWorkbookReaderForTests(const QString &program, int timeLimitMs);

} // namespace platform
