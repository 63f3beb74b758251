#include "platform/WorkbookReading.h"

#include <QCoreApplication>
#include <QProcess>

#include <sys/resource.h>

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

// Runs in the reader's process between fork and exec: only async-signal-safe
// calls. A reader that crashes leaves no core file behind; its address space
// is bounded (except in an AddressSanitizer build, whose reader needs
// terabytes of address space for its shadow memory and is not shipped).
void LimitReader()
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (!kAddressSanitizer) {
        const rlimit space{kWorkbookReaderAddressSpace, kWorkbookReaderAddressSpace};
        ::setrlimit(RLIMIT_AS, &space);
    }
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
    m_reader->setChildProcessModifier(LimitReader);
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
    m_limit.start(TestReader().program.isEmpty() ? kWorkbookReadingTimeLimitMs : TestReader().timeLimitMs);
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
