/*
 * Wraps rendered PCM in a complete in-memory WAV file: a 44-byte header for mono 16-bit PCM at the
 * rendering's rate, with every field little-endian as RIFF requires, then the samples.
 */
#include "platform/SpeechWav.h"

#include <QtEndian>

namespace platform {

namespace {

void AppendLittleEndian32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void AppendLittleEndian16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray SpeechWavBytes(const SpeechPcm &pcm)
{
    constexpr quint16 kChannels = 1;
    constexpr quint16 kBitsPerSample = 16;
    constexpr quint16 kBlockAlign = kChannels * kBitsPerSample / 8;
    const auto dataSize = quint32(pcm.samples.size());

    QByteArray wav;
    wav.reserve(44 + pcm.samples.size());
    wav.append("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 more header bytes plus the data,
    // so 1000 sample bytes give 1036.
    AppendLittleEndian32(wav, 36 + dataSize);
    wav.append("WAVE", 4);
    wav.append("fmt ", 4);
    AppendLittleEndian32(wav, 16);
    AppendLittleEndian16(wav, 1); // PCM
    AppendLittleEndian16(wav, kChannels);
    AppendLittleEndian32(wav, quint32(pcm.sampleRate));
    // Byte rate: at 22050 Hz with 2-byte frames, 44100.
    AppendLittleEndian32(wav, quint32(pcm.sampleRate) * kBlockAlign);
    AppendLittleEndian16(wav, kBlockAlign);
    AppendLittleEndian16(wav, kBitsPerSample);
    wav.append("data", 4);
    AppendLittleEndian32(wav, dataSize);

    // The samples arrive in machine order, so only a big-endian machine swaps them one by one.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        wav.append(pcm.samples);
    } else {
        const auto *samples = reinterpret_cast<const qint16 *>(pcm.samples.constData());
        for (qsizetype i = 0; i < pcm.samples.size() / 2; ++i)
            AppendLittleEndian16(wav, quint16(samples[i]));
    }
    return wav;
}

} // namespace platform
