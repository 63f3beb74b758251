/*
 * Turns a list of notes into an MP3 file. AppendNote synthesises each note as 16-bit mono samples
 * at 44.1 kHz. EncodeMp3 feeds them to LAME in chunks and puts the LAME tag frame at the front,
 * and WriteTonesMp3 hands the bytes to platform::WriteFileWhole.
 */
#include "datatool/ToneWriter.h"

#include "platform/FileWrite.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace datatool {
namespace {

constexpr int kSampleRate = 44100;

// A bell-like note: a sharp strike, a fundamental with two overtones that die
// away faster than it, and a short fade at the end so that notes join
// without a click.
void AppendNote(std::vector<short> &samples, const Tone &tone)
{
    // Truncates to whole samples, so 0.4 s gives 17640. A zero or negative length gives none, so
    // the division by seconds below never runs.
    const auto count = static_cast<std::size_t>(std::max(0.0, tone.seconds) * kSampleRate);
    const double fade = 0.01 * kSampleRate;
    for (std::size_t n = 0; n < count; ++n) {
        double value = 0;
        if (tone.frequency > 0) {
            const double t = double(n) / kSampleRate;
            const double w = 2 * std::numbers::pi * tone.frequency * t;
            // The decay reaches e^-4, about 0.018, at the note's end whatever its length.
            const double decay = std::exp(-4.0 * t / tone.seconds);
            const double attack = std::min(1.0, t / 0.004);
            // The last 441 samples (10 ms) ramp down to 1/441 on the final one, and the attack
            // ramps up over the first 4 ms.
            const double release = std::min(1.0, double(count - n) / fade);
            value = attack * release * decay
                    * (0.65 * std::sin(w) + 0.25 * std::exp(-3 * t) * std::sin(2 * w)
                       + 0.10 * std::exp(-6 * t) * std::sin(3 * w));
        }
        // The partial weights sum to 1, so the peak stays under 0.6 × 32767 ≈ 19660 and fits a
        // short.
        samples.push_back(static_cast<short>(std::lround(value * 0.6 * 32767)));
    }
}

using LameHandle = std::unique_ptr<lame_global_flags, decltype(&lame_close)>;

bool EncodeMp3(const std::vector<short> &samples, QByteArray *mp3)
{
    LameHandle lame(lame_init(), &lame_close);
    if (!lame)
        return false;
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 64);
    lame_set_quality(lame.get(), 5);
    // No ID3 tag, so that the LAME tag frame, which tells players the exact
    // length, is the file's first frame.
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        return false;

    const int chunk = 8192;
    // 8192 × 5 / 4 + 7200 = 17440 bytes, LAME's documented worst case for one chunk; the same
    // buffer serves the flush and the tag frame.
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        const int n = int(std::min<std::size_t>(chunk, samples.size() - at));
        // The input is mono, so the same samples are passed as left and right.
        const int written = lame_encode_buffer(lame.get(), samples.data() + at, samples.data() + at,
                                               n, buffer.data(), int(buffer.size()));
        if (written < 0)
            return false;
        mp3->append(reinterpret_cast<const char *>(buffer.data()), written);
    }
    const int flushed = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (flushed < 0)
        return false;
    mp3->append(reinterpret_cast<const char *>(buffer.data()), flushed);

    const std::size_t tagSize = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    // The tag frame overwrites the frame at the start of the stream, and only when it fits both
    // buffers.
    if (tagSize > 0 && tagSize <= buffer.size() && qsizetype(tagSize) <= mp3->size())
        std::copy_n(buffer.data(), tagSize, reinterpret_cast<unsigned char *>(mp3->data()));
    return !mp3->isEmpty();
}

} // namespace

bool WriteTonesMp3(const QString &path, const QList<Tone> &tones)
{
    std::vector<short> samples;
    for (const Tone &tone : tones)
        AppendNote(samples, tone);
    QByteArray mp3;
    if (samples.empty() || !EncodeMp3(samples, &mp3))
        return false;
    return platform::WriteFileWhole(path, mp3, platform::FileRights::KeptElseUsual);
}

bool WriteToneMp3(const QString &path, double seconds, double frequency)
{
    // Tone lists frequency first, so the arguments appear swapped here.
    return WriteTonesMp3(path, {{frequency, seconds}});
}

} // namespace datatool
