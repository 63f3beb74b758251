/*
 * Maps text to pinyin by binary search over the generated tables. Pinyin looks up the first code
 * point of its argument in the entry table, which is sorted by code point, and returns that
 * entry's syllable. NamePinyin first looks for the whole name in the phrase table, which is sorted
 * by bytes; otherwise it joins the readings of the name's characters in order. Characters are
 * counted and indexed through a UCS-4 conversion, so a surrogate pair counts as one character.
 */
#include "platform/Pinyin.h"

#include "platform/PinyinTable.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace platform {

int CharacterCount(const QString &text)
{
    return static_cast<int>(text.toUcs4().size());
}

QString CharacterAt(const QString &text, int i)
{
    const QList<uint> characters = text.toUcs4();
    // The index is 1-based: for a two-character text, 1 and 2 give its characters, while 0 and 3
    // give empty.
    if (i < 1 || i > characters.size())
        return {};
    const char32_t character = characters.at(i - 1);
    return QString::fromUcs4(&character, 1);
}

QString Pinyin(const QString &character)
{
    const QList<uint> characters = character.toUcs4();
    if (characters.isEmpty())
        return {};
    const std::uint32_t codePoint = characters.first();
    const pinyin_table::Entry *begin = pinyin_table::kEntries;
    const pinyin_table::Entry *end = begin + pinyin_table::kEntryCount;
    const pinyin_table::Entry *found =
        std::lower_bound(begin, end, codePoint, [](const pinyin_table::Entry &entry, std::uint32_t wanted) {
            return entry.codePoint < wanted;
        });
    // An entry whose syllable index lies beyond the syllable table counts as having no reading.
    if (found == end || found->codePoint != codePoint || found->syllable >= pinyin_table::kSyllableCount)
        return {};
    return QString::fromLatin1(pinyin_table::kSyllables[found->syllable]);
}

QString NamePinyin(const QString &name)
{
    const QByteArray text = name.toUtf8();
    const pinyin_table::Phrase *begin = pinyin_table::kPhrases;
    const pinyin_table::Phrase *end = begin + pinyin_table::kPhraseCount;
    const pinyin_table::Phrase *found =
        std::lower_bound(begin, end, text.constData(), [](const pinyin_table::Phrase &phrase, const char *wanted) {
            return std::strcmp(phrase.text, wanted) < 0;
        });
    // lower_bound only finds the first phrase not less than the name, so an exact match is checked
    // before its reading is used.
    if (found != end && text == found->text)
        return QString::fromLatin1(found->reading);

    QString reading;
    const int count = CharacterCount(name);
    // Characters without a reading, such as digits or Latin letters, add nothing to the result.
    for (int i = 1; i <= count; ++i)
        reading += Pinyin(CharacterAt(name, i));
    return reading;
}

} // namespace platform
