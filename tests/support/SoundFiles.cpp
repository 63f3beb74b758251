/*
 * Builds test sound data in memory: a 44-byte RIFF/WAVE header for 16-bit mono PCM followed by
 * sine samples, and a pseudo-random byte file that is no sound at all; both go to disk through
 * WriteBytes, which replaces any existing file.
 */
#include "SoundFiles.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

void AppendLittleEndian32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void AppendLittleEndian16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure.
    return file.write(bytes) == bytes.size();
}

} // namespace

QByteArray ToneWav(double seconds, int frequencyHz, int sampleRate)
{
    // A negative duration gives zero samples, and the product is truncated: 1.5 s at 8000 Hz gives
    // 12000 samples and 24000 data bytes.
    const quint32 samples = static_cast<quint32>(std::max(0.0, seconds) * sampleRate);
    const quint32 dataSize = samples * 2;
    QByteArray bytes;
    bytes.reserve(44 + static_cast<int>(dataSize));
    bytes.append("RIFF");
    // The RIFF size counts everything after this field: the remaining 36 header bytes plus the
    // data, 36 + 24000 in the example above.
    AppendLittleEndian32(bytes, 36 + dataSize);
    bytes.append("WAVEfmt ");
    AppendLittleEndian32(bytes, 16);         // size of the format chunk
    AppendLittleEndian16(bytes, 1);          // PCM
    AppendLittleEndian16(bytes, 1);          // mono
    AppendLittleEndian32(bytes, sampleRate);
    AppendLittleEndian32(bytes, sampleRate * 2); // bytes per second
    AppendLittleEndian16(bytes, 2);          // bytes per frame
    AppendLittleEndian16(bytes, 16);         // bits per sample
    bytes.append("data");
    AppendLittleEndian32(bytes, dataSize);
    for (quint32 i = 0; i < samples; ++i) {
        const double phase = 2 * std::numbers::pi * frequencyHz * i / sampleRate;
        // Amplitude 8000 stays well inside the signed 16-bit range; the signed value is
        // reinterpreted as unsigned so it is written in two's complement.
        AppendLittleEndian16(bytes, static_cast<quint16>(static_cast<qint16>(8000 * std::sin(phase))));
    }
    return bytes;
}

bool WriteToneWav(const QString &path, double seconds, int frequencyHz)
{
    return WriteBytes(path, ToneWav(seconds, frequencyHz));
}

bool WriteNoiseFile(const QString &path, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed and a linear congruential step give the same bytes on every run; the top byte
    // of each state is taken because the low bits of such a generator repeat quickly.
    quint32 state = 12345;
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return WriteBytes(path, bytes);
}
