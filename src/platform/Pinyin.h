#pragma once

#include <QString>

// Conversion of Chinese characters to pinyin, from a table built out of
// Unicode's Unihan readings. A character is one Unicode code point, so a
// character outside the Basic Multilingual Plane (two UTF-16 units) still
// counts as one.
namespace platform {

// The number of characters of text.
int CharacterCount(const QString &text);

// The i-th character of text (1-based) as a text of its own; empty when text
// has no i-th character.
QString CharacterAt(const QString &text, int i);

// The first Mandarin reading of the first character of character, written
// the way the weather service expects it in a page address: lower-case
// letters without tone marks, ü written v ("女" gives "nv"). Empty for a
// character that has no reading (Latin letters, digits and punctuation
// among them), so such a character contributes nothing to a pinyin text.
QString Pinyin(const QString &character);

// The reading of a whole name ("长沙" gives "changsha", "厦门" "xiamen"):
// the phrase dictionary's where it knows the name, else the characters'
// readings one after the other.
QString NamePinyin(const QString &name);

} // namespace platform
