/*
 * Turns a sheet reading into the reader's binary answer and takes such an answer apart again.
 * Encoding appends the mark, a kind number and length-prefixed UTF-8 texts through two small
 * writers. Decoding walks the same layout with a cursor whose every read checks the bytes left,
 * and each failure returns false with its reason through one helper.
 */
#include "platform/WorkbookAnswer.h"

#include <QStringDecoder>
#include <QtEndian>

namespace platform {
namespace {

const QByteArray kMark = QByteArrayLiteral("VWR1");

void PutNumber(QByteArray &out, quint32 number)
{
    char bytes[4];
    // Written little endian whatever the host's byte order, matching the qFromLittleEndian read in
    // AnswerCursor::number.
    qToLittleEndian(number, bytes);
    out.append(bytes, 4);
}

void PutText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    PutNumber(out, quint32(utf8.size()));
    out.append(utf8);
}

// Reads an answer front to back; every read checks what is left.
class AnswerCursor
{
public:
    explicit AnswerCursor(const QByteArray &answer) : m_answer(answer) {}

    bool number(quint32 *value)
    {
        // Compares the bytes left instead of adding to m_at, so a short tail fails without reading
        // past the end.
        if (m_answer.size() - m_at < 4)
            return false;
        *value = qFromLittleEndian<quint32>(m_answer.constData() + m_at);
        m_at += 4;
        return true;
    }

    // A text of at most `maxCharacters` characters in valid UTF-8.
    bool text(qsizetype maxCharacters, QString *value)
    {
        // The length is bounded before any bytes are decoded, so a count near 2^32 neither
        // allocates nor reads beyond the answer. For maxCharacters 4096 at most 12288 bytes pass.
        quint32 length = 0;
        // UTF-8 takes at most three bytes for each UTF-16 unit.
        if (!number(&length) || length > quint64(maxCharacters) * 3 || m_answer.size() - m_at < qsizetype(length))
            return false;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        *value = decoder.decode(QByteArrayView(m_answer.constData() + m_at, length));
        m_at += length;
        // The byte bound only loosely caps the characters: 12288 ASCII bytes pass it but decode to
        // 12288 characters and fail here.
        return !decoder.hasError() && value->size() <= maxCharacters;
    }

    bool mark()
    {
        // Moves the cursor to just after the mark whatever was read before, so decoding calls it
        // first.
        if (!m_answer.startsWith(kMark))
            return false;
        m_at = kMark.size();
        return true;
    }

    bool atEnd() const { return m_at == m_answer.size(); }

private:
    const QByteArray &m_answer;
    qsizetype m_at = 0;
};

// Always returns false, so each failure in DecodeSheetAnswer is a single return. `why` may be
// null.
bool Nonsense(QString *why, const QString &what)
{
    if (why)
        *why = what;
    return false;
}

} // namespace

QByteArray EncodeSheetAnswer(const SheetReading &reading)
{
    QByteArray out = kMark;
    if (!reading.read) {
        PutNumber(out, 0);
        PutText(out, reading.error);
        return out;
    }
    PutNumber(out, 1);
    PutNumber(out, quint32(reading.rows.size()));
    for (const QStringList &row : reading.rows) {
        PutNumber(out, quint32(row.size()));
        for (const QString &cell : row) {
            // Counted as it grows: the cells of a sheet may all share one
            // long text, which written out for each would take gigabytes.
            PutText(out, cell);
            if (out.size() > kMaxAnswerBytes) {
                SheetReading refusal;
                refusal.error = QStringLiteral("the first sheet holds more text than a timetable can");
                // The refusal has read false, so this recursion takes the short branch above and
                // returns at once.
                return EncodeSheetAnswer(refusal);
            }
        }
    }
    return out;
}

bool DecodeSheetAnswer(const QByteArray &answer, int columns, SheetReading *reading, QString *why)
{
    if (answer.size() > kMaxAnswerBytes)
        return Nonsense(why, QStringLiteral("the answer is longer than %1 bytes").arg(kMaxAnswerBytes));
    AnswerCursor cursor(answer);
    quint32 kind = 0;
    if (!cursor.mark() || !cursor.number(&kind) || kind > 1)
        return Nonsense(why, QStringLiteral("the answer does not begin as an answer of the reader"));

    SheetReading result;
    if (kind == 0) {
        // A reason is one line of the reader's own, not a sheet's worth.
        if (!cursor.text(kMaxCellCharacters, &result.error) || result.error.isEmpty())
            return Nonsense(why, QStringLiteral("the reader's reason is damaged"));
    } else {
        quint32 rowCount = 0;
        if (!cursor.number(&rowCount) || rowCount > quint32(kMaxSheetRows))
            return Nonsense(why, QStringLiteral("the answer has no row count of at most %1").arg(kMaxSheetRows));
        // Clamps the caller's column count: a negative one gives 0, so any row with cells fails,
        // and 12 gives 10.
        const quint32 cellLimit = quint32(qBound(0, columns, kMaxSheetColumns));
        result.read = true;
        result.rows.reserve(rowCount);
        for (quint32 r = 0; r < rowCount; ++r) {
            quint32 cellCount = 0;
            if (!cursor.number(&cellCount) || cellCount > cellLimit)
                return Nonsense(why, QStringLiteral("row %1 of the answer has no cell count of at most %2")
                                         .arg(r + 1)
                                         .arg(cellLimit));
            QStringList row;
            row.reserve(cellCount);
            for (quint32 c = 0; c < cellCount; ++c) {
                QString cell;
                if (!cursor.text(kMaxCellCharacters, &cell))
                    return Nonsense(why, QStringLiteral("cell %1 of row %2 of the answer is damaged or too long")
                                             .arg(c + 1)
                                             .arg(r + 1));
                row.append(cell);
            }
            result.rows.append(row);
        }
    }
    // `reading` is assigned only after this check, so on every false return the caller's reading
    // stays as it was.
    if (!cursor.atEnd())
        return Nonsense(why, QStringLiteral("the answer goes on after its end"));
    *reading = std::move(result);
    return true;
}

} // namespace platform
