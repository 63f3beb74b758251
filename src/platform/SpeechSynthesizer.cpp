#include "platform/SpeechSynthesizer.h"

#include <QPromise>

#include <espeak-ng/speak_lib.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// "cmn" would read the Chinese text as pinyin spelled out in English.
constexpr const char *kMandarinVoice = "cmn-latn-pinyin";

struct SynthesisJob {
    QByteArray utf8;
    QPromise<SpeechPcm> promise;
};

// Touched only by the synthesis thread, from inside espeak_Synth.
SynthesisJob *g_currentJob = nullptr;
QByteArray *g_currentSamples = nullptr;

int CollectSamples(short *wave, int count, espeak_EVENT *)
{
    if (g_currentJob->promise.isCanceled())
        return 1; // tells espeak-ng to abandon the text
    if (wave && count > 0)
        g_currentSamples->append(reinterpret_cast<const char *>(wave), qsizetype(count) * 2);
    return 0;
}

// The thread that makes every espeak-ng call of the process. It starts with
// the first text, so that constructing a speech engine costs nothing, and
// ends when the process does.
class SynthesisThread
{
public:
    static SynthesisThread &instance()
    {
        static SynthesisThread thread;
        return thread;
    }

    QFuture<SpeechPcm> submit(QByteArray utf8)
    {
        auto job = std::make_unique<SynthesisJob>();
        job->utf8 = std::move(utf8);
        job->promise.start();
        QFuture<SpeechPcm> future = job->promise.future();
        {
            std::lock_guard lock(m_mutex);
            if (m_quit)
                return {}; // the process is ending: an empty, cancelled future
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return future;
    }

    ~SynthesisThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    SynthesisThread() = default;

    void run()
    {
        initialise();
        for (;;) {
            std::unique_ptr<SynthesisJob> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
                if (m_quit)
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (!job->promise.isCanceled())
                job->promise.addResult(render(*job));
            job->promise.finish();
        }
        if (m_initialised)
            espeak_Terminate();
    }

    // Once per process. Without espeakINITIALIZE_DONT_EXIT espeak-ng ends the
    // process when its data is missing; with it, the failure shows as a
    // sample rate of 0 or a voice that cannot be selected.
    void initialise()
    {
        m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        m_initialised = true;
        if (m_sampleRate <= 0)
            return;
        // Synthesising after a failed voice selection can crash espeak-ng.
        if (espeak_SetVoiceByName(kMandarinVoice) != EE_OK)
            return;
        espeak_SetSynthCallback(CollectSamples);
        m_available = true;
    }

    SpeechPcm render(SynthesisJob &job)
    {
        SpeechPcm pcm;
        if (!m_available)
            return pcm;
        g_currentJob = &job;
        g_currentSamples = &pcm.samples;
        const espeak_ERROR result = espeak_Synth(job.utf8.constData(), size_t(job.utf8.size()) + 1, 0,
                                                 POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        g_currentJob = nullptr;
        g_currentSamples = nullptr;
        pcm.sampleRate = m_sampleRate;
        pcm.ok = result == EE_OK;
        return pcm;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Texts that wait; their promises are cancelled if the process ends first.
    std::deque<std::unique_ptr<SynthesisJob>> m_jobs;
    std::thread m_thread;
    bool m_quit = false;
    // The following belong to the synthesis thread.
    bool m_initialised = false;
    bool m_available = false;
    int m_sampleRate = 0;
};

} // namespace

QFuture<SpeechPcm> RenderSpeech(const QString &text)
{
    return SynthesisThread::instance().submit(text.toUtf8());
}

} // namespace platform
