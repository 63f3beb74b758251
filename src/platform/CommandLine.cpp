/*
 * Splits a line into words in one left-to-right pass with a single cursor. `word` collects the
 * characters of the current word and `inWord` records that it has begun. A blank ends the word,
 * and a backslash or a quote consumes its whole extent, moving `at` onto its last character. Any
 * unreadable input returns an empty list at once, dropping the words already found.
 */
#include "platform/CommandLine.h"

namespace platform {

QStringList SplitCommandLine(const QString &line, QString *error)
{
    const auto unreadable = [&](const QString &why) {
        if (error)
            *error = why;
        return QStringList();
    };

    QStringList words;
    QString word;
    // A word has begun once any of its parts was seen, so that "" counts as
    // a word even though it adds no character.
    bool inWord = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const QChar c = line[at];
        // A blank outside any word adds nothing, so a run of blanks separates only once.
        if (c == u' ' || c == u'\t') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == u'\\') {
            // The cursor steps onto the escaped character, which is then taken as it stands, even
            // a blank or a quote.
            if (++at == line.size())
                return unreadable(QStringLiteral("the command line ends in a backslash"));
            word += line[at];
            inWord = true;
        } else if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', at + 1);
            if (end < 0)
                return unreadable(QStringLiteral("a single quote of the command line is not closed"));
            word += QStringView(line).sliced(at + 1, end - at - 1);
            // `at` rests on the closing quote; the loop's ++at moves past it.
            at = end;
            inWord = true;
        } else if (c == u'"') {
            bool closed = false;
            for (++at; at < line.size(); ++at) {
                const QChar inside = line[at];
                if (inside == u'"') {
                    closed = true;
                    break;
                }
                if (inside == u'\\' && at + 1 < line.size() && (line[at + 1] == u'"' || line[at + 1] == u'\\'))
                    ++at;
                word += line[at];
            }
            if (!closed)
                return unreadable(QStringLiteral("a double quote of the command line is not closed"));
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord)
        words.append(word);
    return words;
}

} // namespace platform
