#include "platform/Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {
namespace {

size_t Utf8SequenceLength(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    if (c >= 0xF0)
        return 4;
    if (c >= 0xE0)
        return 3;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// Converts with iconv, replacing a byte sequence that has no meaning in the
// source encoding by '?' so a damaged file still reads as far as it goes.
QByteArray Convert(const char *to, const char *from, const QByteArray &input)
{
    const bool fromUtf8 = qstrcmp(from, "UTF-8") == 0;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    std::vector<char> buffer(4096);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: one '?' for the character that could not
            // be converted. From UTF-8 that is a whole sequence (a Chinese
            // character GBK lacks is three bytes); from GBK a single byte.
            out.append('?');
            const size_t skip = std::min(inLeft, fromUtf8 ? Utf8SequenceLength(*in) : size_t(1));
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QString FromGbk(const QByteArray &bytes)
{
    return QString::fromUtf8(Convert("UTF-8", "GBK", bytes));
}

QByteArray ToGbk(const QString &text)
{
    return Convert("GBK", "UTF-8", text.toUtf8());
}

} // namespace platform
