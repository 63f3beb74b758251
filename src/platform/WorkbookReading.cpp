#include "platform/WorkbookReading.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ReaderChoice {
    QString program;
    int timeLimitMs = kWorkbookReadingTimeLimitMs;
};

ReaderChoice &TestReader()
{
    static ReaderChoice choice;
    return choice;
}

// The reader's processor time: its wall-clock limit (the timer below) with a
// few seconds to spare. It is what still bounds a reader whose program ended
// without stopping it and so took its timer along.
rlim_t ReaderCpuSeconds(int timeLimitMs)
{
    return rlim_t(timeLimitMs + 999) / 1000 + 3;
}

// Runs in the reader's process between fork and exec: only async-signal-safe
// calls. A reader that crashes leaves no core file behind; its processor
// time and its address space are bounded (the address space except in an
// AddressSanitizer build, whose reader needs terabytes of it for its shadow
// memory and is not shipped). It ends with the program that started it
// (ended by std::exit or by a crash, neither of which stops it): the kernel
// kills it when its parent goes, and a parent gone before that was asked
// for (the reader then belongs to another process) ends it at once.
void LimitReader(pid_t parent, rlim_t cpuSeconds)
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit cpu{cpuSeconds, cpuSeconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (!kAddressSanitizer) {
        const rlimit space{kWorkbookReaderAddressSpace, kWorkbookReaderAddressSpace};
        ::setrlimit(RLIMIT_AS, &space);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
}

} // namespace

QString WorkbookReaderProgram()
{
    if (!TestReader().program.isEmpty())
        return TestReader().program;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vemra-workbook-reader");
}

void SetWorkbookReaderForTests(const QString &program, int timeLimitMs)
{
    TestReader() = program.isEmpty() ? ReaderChoice{} : ReaderChoice{program, timeLimitMs};
}

WorkbookReading::WorkbookReading(const QString &path, int columns, Done done, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_columns(columns)
    , m_done(std::move(done))
    , m_reader(new QProcess)
{
    m_reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_reader->setStandardInputFile(QProcess::nullDevice());
    const int timeLimitMs = TestReader().program.isEmpty() ? kWorkbookReadingTimeLimitMs : TestReader().timeLimitMs;
    // Taken here, in the program, for the check made in the reader.
    m_reader->setChildProcessModifier(
        [parent = ::getpid(), cpuSeconds = ReaderCpuSeconds(timeLimitMs)] { LimitReader(parent, cpuSeconds); });
    connect(m_reader, &QProcess::readyReadStandardOutput, this, &WorkbookReading::takeAnswer);
    connect(m_reader, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        readerEnded(exitCode, status == QProcess::CrashExit);
    });
    connect(m_reader, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            readerNotStarted();
    });

    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        m_reader->kill();
    });
    m_limit.start(timeLimitMs);
    m_reader->start(WorkbookReaderProgram(), {path, QString::number(columns)});
}

WorkbookReading::~WorkbookReading()
{
    m_reader->disconnect(this);
    if (m_reader->state() == QProcess::NotRunning) {
        delete m_reader;
        return;
    }
    // Stopped without waiting for it: the process object goes once the
    // reader has ended.
    connect(m_reader, &QProcess::finished, m_reader, &QObject::deleteLater);
    m_reader->kill();
}

void WorkbookReading::takeAnswer()
{
    m_answer += m_reader->readAllStandardOutput();
    if (m_answer.size() > kMaxAnswerBytes && !m_answerTooLong) {
        m_answerTooLong = true;
        m_reader->kill();
    }
}

void WorkbookReading::readerEnded(int exitCode, bool crashed)
{
    m_limit.stop();
    takeAnswer();
    const auto refusal = [&](const QString &why) {
        SheetReading reading;
        reading.error = QStringLiteral("%1: %2").arg(m_path, why);
        return reading;
    };
    if (m_timedOut) {
        deliver(refusal(QStringLiteral("the workbook reader took longer than %1 ms and was stopped")
                            .arg(m_limit.interval())));
    } else if (m_answerTooLong) {
        deliver(refusal(QStringLiteral("the workbook reader answered more than %1 bytes").arg(kMaxAnswerBytes)));
    } else if (crashed) {
        deliver(refusal(QStringLiteral("the workbook reader crashed on it")));
    } else if (exitCode != 0) {
        deliver(refusal(QStringLiteral("the workbook reader ended with code %1").arg(exitCode)));
    } else {
        SheetReading reading;
        QString why;
        if (DecodeSheetAnswer(m_answer, m_columns, &reading, &why))
            deliver(std::move(reading));
        else
            deliver(refusal(QStringLiteral("the workbook reader's answer is no table: %1").arg(why)));
    }
}

void WorkbookReading::readerNotStarted()
{
    m_limit.stop();
    SheetReading reading;
    reading.error = QStringLiteral("%1: the workbook reader %2 could not be started: %3")
                        .arg(m_path, m_reader->program(), m_reader->errorString());
    deliver(std::move(reading));
}

void WorkbookReading::deliver(SheetReading reading)
{
    if (m_delivered)
        return;
    m_delivered = true;
    // Always through the event queue: a reader that cannot be started is
    // known inside the constructor already.
    QMetaObject::invokeMethod(
        this, [this, reading = std::move(reading)] { m_done(reading); }, Qt::QueuedConnection);
}

} // namespace platform
