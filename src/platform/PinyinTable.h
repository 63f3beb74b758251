#pragma once

#include <cstddef>
#include <cstdint>

// The pinyin table that the build generates from Unihan's kMandarin readings
// (tools/GeneratePinyinTable.cpp). Only Pinyin.cpp reads it.
namespace platform::pinyin_table {

struct Entry {
    std::uint32_t codePoint;
    std::uint16_t syllable; // index into kSyllables
};

// Every distinct reading, in plain letters.
extern const char *const kSyllables[];
extern const std::size_t kSyllableCount;

// One entry per character with a reading, in ascending code point order.
extern const Entry kEntries[];
extern const std::size_t kEntryCount;

// Phrases (place names among them) whose reading differs from their
// characters' first readings, in ascending order of their UTF-8 bytes.
struct Phrase {
    const char *text;    // UTF-8
    const char *reading; // plain letters, no separators
};
extern const Phrase kPhrases[];
extern const std::size_t kPhraseCount;

} // namespace platform::pinyin_table
