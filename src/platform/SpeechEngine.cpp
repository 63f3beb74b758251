#include "platform/SpeechEngine.h"

#include "platform/SpeechOutput.h"
#include "platform/SpeechSynthesizer.h"
#include "platform/SpeechWav.h"

#include <QFutureWatcher>

namespace platform {

SpeechEngine::SpeechEngine(QObject *parent)
    : QObject(parent)
{
}

SpeechEngine::~SpeechEngine()
{
    stop();
}

void SpeechEngine::speak(const QString &text)
{
    m_waiting.append(text);
    if (m_phase == Phase::Idle)
        startNext();
}

void SpeechEngine::stop()
{
    m_waiting.clear();
    dropRendering();
    if (m_output)
        m_output->stop();
    m_current.clear();
    m_phase = Phase::Idle;
}

bool SpeechEngine::speakToFile(const QString &text, const QString &path)
{
    // Waits for the texts the engine renders before it; rendering runs far
    // faster than speech, so the wait is short.
    QFuture<SpeechPcm> rendering = RenderSpeech(text);
    rendering.waitForFinished();
    if (rendering.isCanceled() || rendering.resultCount() == 0)
        return false;
    const SpeechPcm pcm = rendering.result();
    if (!pcm.ok)
        return false;
    return WriteWholeFile(path, SpeechWavBytes(pcm));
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

QStringList SpeechEngine::pendingTexts() const
{
    if (m_phase == Phase::Idle)
        return m_waiting;
    return QStringList{m_current} + m_waiting;
}

void SpeechEngine::startNext()
{
    if (m_waiting.isEmpty()) {
        m_phase = Phase::Idle;
        emit idle();
        return;
    }
    m_current = m_waiting.takeFirst();
    m_phase = Phase::Rendering;
    m_rendering = new QFutureWatcher<SpeechPcm>(this);
    connect(m_rendering, &QFutureWatcherBase::finished, this, &SpeechEngine::onRendered);
    m_rendering->setFuture(RenderSpeech(m_current));
}

void SpeechEngine::onRendered()
{
    QFutureWatcher<SpeechPcm> *watcher = m_rendering;
    m_rendering = nullptr;
    watcher->deleteLater();
    const QFuture<SpeechPcm> future = watcher->future();
    if (future.isCanceled() || future.resultCount() == 0) {
        finishCurrent();
        return;
    }
    const SpeechPcm pcm = future.result();
    if (!pcm.ok || pcm.samples.isEmpty() || !output()->play(SpeechWavBytes(pcm))) {
        finishCurrent();
        return;
    }
    m_phase = Phase::Playing;
    emit textStarted(m_current);
}

void SpeechEngine::finishCurrent()
{
    const QString text = m_current;
    m_current.clear();
    // Idle for the signal's receivers, who may stop or speak again.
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
