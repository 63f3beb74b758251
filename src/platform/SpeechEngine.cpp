#include "platform/SpeechEngine.h"

#include "platform/FileWrite.h"
#include "platform/Pause.h"
#include "platform/SpeechOutput.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/SpeechWav.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>

#include <limits>

namespace platform {

namespace {

// Waits for the work as a pause waits: in a WaitScope, with the events but
// the operator's input handled meanwhile.
void WaitAsInAPause(QFuture<bool> &work)
{
    if (!QCoreApplication::instance()) {
        work.waitForFinished();
        return;
    }
    const WaitScope waiting;
    QEventLoop loop;
    QFutureWatcher<bool> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // A future that has finished already is reported through the event
    // queue as well, so the loop below always ends.
    watcher.setFuture(work);
    loop.exec(kWaitEvents);
}

} // namespace

SpeechEngine::SpeechEngine(QObject *parent)
    : QObject(parent)
{
}

SpeechEngine::~SpeechEngine()
{
    stop();
}

void SpeechEngine::speak(const QString &text, qint64 times)
{
    if (times < 1)
        return;
    m_waiting.append(Reading{text, times});
    if (m_phase == Phase::Idle)
        startNext();
}

void SpeechEngine::stop()
{
    m_waiting.clear();
    dropRendering();
    if (m_output)
        m_output->stop();
    m_current = {};
    m_phase = Phase::Idle;
}

bool SpeechEngine::speakToFile(const QString &text, const QString &path)
{
    // The rendering waits for the texts the engine renders before it, and the
    // file is written (and synced to the disk) on a worker thread: a long
    // text takes seconds, which the bell clock cannot lose.
    QFuture<bool> written =
        RenderSpeech(text).then(QtFuture::Launch::Async, [path](const SpeechPcm &pcm) {
            return pcm.ok && WriteFileWhole(path, SpeechWavBytes(pcm), FileRights::KeptElseUsual);
        });
    WaitAsInAPause(written);
    return !written.isCanceled() && written.resultCount() > 0 && written.result();
}

void SpeechEngine::finish()
{
    stop();
    if (m_output)
        m_output->release();
}

bool SpeechEngine::isSpeaking() const
{
    return m_phase != Phase::Idle;
}

QList<SpeechEngine::Reading> SpeechEngine::queue() const
{
    if (m_current.times == 0)
        return m_waiting;
    return QList<Reading>{m_current} + m_waiting;
}

qint64 SpeechEngine::pendingReadings() const
{
    // Held at the largest count rather than overflowing it.
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    qint64 readings = m_current.times;
    for (const Reading &waiting : m_waiting)
        readings = waiting.times > kMost - readings ? kMost : readings + waiting.times;
    return readings;
}

double SpeechEngine::position() const
{
    return m_output ? m_output->position() : 0;
}

void SpeechEngine::startNext()
{
    if (m_current.times == 0) {
        if (m_waiting.isEmpty()) {
            m_phase = Phase::Idle;
            emit idle();
            return;
        }
        m_current = m_waiting.takeFirst();
    }
    m_phase = Phase::Rendering;
    m_rendering = new QFutureWatcher<SpeechPcm>(this);
    connect(m_rendering, &QFutureWatcherBase::finished, this, &SpeechEngine::onRendered);
    m_rendering->setFuture(RenderSpeech(m_current.text));
}

void SpeechEngine::onRendered()
{
    QFutureWatcher<SpeechPcm> *watcher = m_rendering;
    m_rendering = nullptr;
    watcher->deleteLater();
    const QFuture<SpeechPcm> future = watcher->future();
    const bool rendered = !future.isCanceled() && future.resultCount() > 0;
    const SpeechPcm pcm = rendered ? future.result() : SpeechPcm{};
    if (!pcm.ok || pcm.samples.isEmpty() || !output()->play(SpeechWavBytes(pcm))) {
        // The further readings of the text would fail alike, one after
        // another without a pause: they end with this one.
        m_current.times = 1;
        finishCurrent();
        return;
    }
    m_phase = Phase::Playing;
    emit textStarted(m_current.text);
}

void SpeechEngine::finishCurrent()
{
    const QString text = m_current.text;
    if (--m_current.times == 0)
        m_current = {};
    // Idle for the signal's receivers, who may stop or speak again; a text
    // they give waits behind the current text's further readings.
    m_phase = Phase::Idle;
    emit textFinished(text);
    if (m_phase == Phase::Idle)
        startNext();
}

void SpeechEngine::dropRendering()
{
    if (!m_rendering)
        return;
    m_rendering->disconnect(this);
    m_rendering->future().cancel();
    m_rendering->deleteLater();
    m_rendering = nullptr;
}

SpeechOutput *SpeechEngine::output()
{
    if (!m_output) {
        m_output = new SpeechOutput(this);
        connect(m_output, &SpeechOutput::finished, this, &SpeechEngine::finishCurrent);
    }
    return m_output;
}

} // namespace platform
