#include "platform/IniFile.h"

#include "platform/FileWrite.h"
#include "platform/Gbk.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace platform {
namespace {

QString Decode(const QByteArray &bytes, IniEncoding encoding)
{
    return encoding == IniEncoding::Gbk ? FromGbk(bytes) : QString::fromUtf8(bytes);
}

QByteArray Encode(const QString &text, IniEncoding encoding)
{
    return encoding == IniEncoding::Gbk ? ToGbk(text) : text.toUtf8();
}

// Profile names compare with ASCII letters folded and nothing else folded.
bool SameName(const QString &a, const QString &b)
{
    const QString x = a.trimmed(), y = b.trimmed();
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const char16_t c = x[i].unicode(), d = y[i].unicode();
        if (c == d)
            continue;
        if (c > 127 || d > 127 || QChar::toLower(c) != QChar::toLower(d))
            return false;
    }
    return true;
}

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// A GBK file as people edit it on Linux is often saved as UTF-8, with or
// without a byte-order mark. Such a file is read as UTF-8 (and written back
// as GBK): a mark says so, and so do bytes beyond ASCII that all form valid
// UTF-8, which real GBK text practically never does.
IniEncoding FileEncoding(QByteArray &bytes, IniEncoding wanted)
{
    if (wanted != IniEncoding::Gbk)
        return wanted;
    if (bytes.startsWith(kUtf8Mark)) {
        bytes.remove(0, kUtf8Mark.size());
        return IniEncoding::Utf8;
    }
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        return IniEncoding::Gbk;
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    return utf8.hasError() ? IniEncoding::Gbk : IniEncoding::Utf8;
}

// The Windows profile reader drops one pair of quotation marks that encloses
// the whole value.
QString Unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

struct Line {
    QByteArray raw;    // the line's bytes without its line break
    QString text;      // decoded, for matching only
};

QList<Line> SplitLines(const QByteArray &bytes, IniEncoding encoding)
{
    QList<Line> lines;
    if (bytes.isEmpty())
        return lines;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines.append({raw, Decode(raw, encoding)});
    }
    if (bytes.endsWith('\n'))
        lines.removeLast();
    return lines;
}

// Returns the section name of a header line "[name]", or a null string.
QString SectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype end = t.indexOf(u']');
    return end < 0 ? t.mid(1) : t.mid(1, end - 1);
}

// Index of the line holding `key` in `section`, or -1; `sectionEnd` receives
// the index after the section's last key line (-1 when the section is absent).
qsizetype FindKey(const QList<Line> &lines, const QString &section, const QString &key,
                  qsizetype *sectionEnd)
{
    bool inSection = false;
    qsizetype found = -1;
    if (sectionEnd)
        *sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &text = lines[i].text;
        const QString name = SectionOf(text);
        if (!name.isNull()) {
            if (inSection)
                return found;
            inSection = SameName(name, section);
            if (inSection && sectionEnd)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!text.trimmed().isEmpty() && sectionEnd)
            *sectionEnd = i + 1;
        const qsizetype eq = text.indexOf(u'=');
        if (eq > 0 && found < 0 && SameName(text.left(eq), key))
            found = i;
    }
    return found;
}

} // namespace

QString ReadIniValue(const QString &path, const QString &section, const QString &key,
                     IniEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const IniEncoding fileEncoding = FileEncoding(bytes, encoding);
    const QList<Line> lines = SplitLines(bytes, fileEncoding);
    const qsizetype at = FindKey(lines, section, key, nullptr);
    if (at < 0)
        return {};
    const QString &text = lines[at].text;
    return Unquoted(text.mid(text.indexOf(u'=') + 1).trimmed());
}

bool WriteIniValue(const QString &path, const QString &section, const QString &key,
                   const QString &value, IniEncoding encoding)
{
    // A line break would end the entry early and turn the rest into lines of
    // its own: another key, or another section.
    for (const QString &text : {section, key, value}) {
        if (text.contains(u'\n') || text.contains(u'\r'))
            return false;
    }
    QByteArray old;
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            old = file.readAll();
        }
    }
    const QByteArray eol = old.isEmpty() || old.contains("\r\n") ? QByteArray("\r\n")
                                                                  : QByteArray("\n");
    const IniEncoding fileEncoding = FileEncoding(old, encoding);
    QList<Line> lines = SplitLines(old, fileEncoding);
    // A file found in another encoding is written back whole in the one asked for.
    if (fileEncoding != encoding) {
        for (Line &line : lines)
            line.raw = Encode(line.text, encoding);
    }
    const QByteArray entry = Encode(key, encoding) + '=' + Encode(value, encoding);
    qsizetype sectionEnd = -1;
    const qsizetype at = FindKey(lines, section, key, &sectionEnd);
    if (at >= 0) {
        lines[at].raw = entry;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, {entry, {}});
    } else {
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
            lines.append({QByteArray(), {}});
        lines.append({'[' + Encode(section, encoding) + ']', {}});
        lines.append({entry, {}});
    }

    QByteArray contents;
    for (const Line &line : lines)
        contents += line.raw + eol;

    return WriteFileWhole(path, contents, FileRights::KeptElseOwnerOnly);
}

} // namespace platform
