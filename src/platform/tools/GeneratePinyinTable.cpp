// Build-time tool: reads Unihan's readings file (Unihan_Readings.txt, plain
// or bzip2-compressed as Debian's unicode-data ships it) and writes the C++
// source of the pinyin table that platform/Pinyin.cpp searches.
//
// For every character with a kMandarin value it keeps the first reading,
// written the way the weather service expects a city in its address: lower
// case, tone marks dropped, ü written v. A character without kMandarin is not
// in the table.
//
// With a phrase dictionary in pyim's format (lines "chang-sha 长沙 ...", as
// Debian's elpa-pyim-basedict ships it) it also writes the phrases whose
// reading differs from their characters' first readings: place names such as
// 长沙 (changsha, not zhangsha) or 厦门 (xiamen, not shamen). A phrase listed
// under several readings takes the one where it stands earliest on its line,
// then the first line.
//
// Usage: vemra_pinyin_table_gen <Unihan_Readings.txt[.bz2]> <phrases.pyim> <output.cpp>

#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::optional<std::string> ReadPlain(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::optional<std::string> ReadBzip2(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    int error = BZ_OK;
    BZFILE *bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    std::string content;
    char buffer[1 << 16];
    while (error == BZ_OK) {
        const int got = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
        if (error == BZ_OK || error == BZ_STREAM_END)
            content.append(buffer, static_cast<size_t>(got));
    }
    const bool complete = error == BZ_STREAM_END;
    BZ2_bzReadClose(&error, bz);
    std::fclose(file);
    if (!complete)
        return std::nullopt;
    return content;
}

// Decodes one UTF-8 sequence at text[pos], advancing pos; 0 on a damaged one.
char32_t NextCodePoint(const std::string &text, size_t &pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return 0;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0;
        }
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    pos += static_cast<size_t>(length);
    return code;
}

// The plain letter of a pinyin letter, tone mark dropped; ü becomes v.
// 0 for a letter that does not belong in pinyin; -1 for a combining mark,
// which contributes nothing.
int PlainLetter(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return static_cast<int>(c);
    if (c >= U'A' && c <= U'Z')
        return static_cast<int>(c - U'A' + U'a');
    if (c >= 0x0300 && c <= 0x036F)
        return -1;
    static const std::map<char32_t, char> letters = {
        {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'},
        {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'}, {U'è', 'e'}, {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'},
        {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'}, {U'ì', 'i'},
        {U'ō', 'o'}, {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'},
        {U'ū', 'u'}, {U'ú', 'u'}, {U'ǔ', 'u'}, {U'ù', 'u'},
        {U'ü', 'v'}, {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'},
        {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'},
    };
    const auto found = letters.find(c);
    return found == letters.end() ? 0 : found->second;
}

// The first reading of a kMandarin value in plain letters; empty when it
// holds a letter that pinyin does not use.
std::string FirstReading(const std::string &value)
{
    const std::string first = value.substr(0, value.find(' '));
    std::string plain;
    for (size_t pos = 0; pos < first.size();) {
        const int letter = PlainLetter(NextCodePoint(first, pos));
        if (letter == 0)
            return {};
        if (letter > 0)
            plain.push_back(static_cast<char>(letter));
    }
    return plain;
}

// Phrases of this many characters at most are kept: place names are short.
constexpr size_t kLongestPhrase = 6;

struct PhraseReading {
    std::string reading;
    size_t rank; // position on its line, counted from 1
};

// phrase (UTF-8) -> reading in plain letters, for phrases of 2 to
// kLongestPhrase characters whose reading differs from what their
// characters' first readings spell.
std::map<std::string, std::string> ReadPhrases(const std::string &content,
                                               const std::map<std::uint32_t, std::string> &readings)
{
    std::map<std::string, PhraseReading> best;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream words(line);
        std::string syllables;
        words >> syllables;
        if (syllables.find('-') == std::string::npos)
            continue;
        std::string reading;
        bool plain = true;
        for (char c : syllables) {
            if (c == '-')
                continue;
            plain = plain && c >= 'a' && c <= 'z';
            reading.push_back(c);
        }
        if (!plain)
            continue;
        size_t rank = 0;
        for (std::string phrase; words >> phrase;) {
            ++rank;
            size_t count = 0;
            for (size_t pos = 0; pos < phrase.size(); ++count)
                NextCodePoint(phrase, pos);
            if (count < 2 || count > kLongestPhrase)
                continue;
            const auto known = best.find(phrase);
            if (known == best.end())
                best.emplace(phrase, PhraseReading{reading, rank});
            else if (rank < known->second.rank)
                known->second = {reading, rank};
        }
    }
    std::map<std::string, std::string> phrases;
    for (const auto &[phrase, choice] : best) {
        std::string spelled;
        for (size_t pos = 0; pos < phrase.size();) {
            const auto found = readings.find(static_cast<std::uint32_t>(NextCodePoint(phrase, pos)));
            spelled += found == readings.end() ? std::string("?") : found->second;
        }
        if (spelled != choice.reading)
            phrases.emplace(phrase, choice.reading);
    }
    return phrases;
}

// A UTF-8 text as a C++ string literal of escaped bytes.
std::string Literal(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "\"";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <Unihan_Readings.txt[.bz2]> <phrases.pyim> <output.cpp>\n";
        return 2;
    }
    const std::string inputPath = argv[1];
    const std::optional<std::string> content =
        EndsWith(inputPath, ".bz2") ? ReadBzip2(inputPath) : ReadPlain(inputPath);
    if (!content) {
        std::cerr << inputPath << ": cannot be read\n";
        return 1;
    }

    // Lines look like "U+4E2D<TAB>kMandarin<TAB>zhōng"; the file lists code
    // points in ascending order, but the table is sorted here all the same
    // because the lookup relies on it.
    std::map<std::uint32_t, std::string> readings;
    std::map<std::string, int> syllables;
    int skipped = 0;
    std::istringstream lines(*content);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab1 = line.find('\t');
        if (line.rfind("U+", 0) != 0 || tab1 == std::string::npos)
            continue;
        const size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.compare(tab1 + 1, tab2 - tab1 - 1, "kMandarin") != 0)
            continue;
        const std::string reading = FirstReading(line.substr(tab2 + 1));
        if (reading.empty()) {
            ++skipped;
            continue;
        }
        const auto codePoint = static_cast<std::uint32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
        readings[codePoint] = reading;
        syllables.emplace(reading, 0);
    }
    if (readings.empty()) {
        std::cerr << inputPath << ": no kMandarin readings found\n";
        return 1;
    }
    if (skipped > 0)
        std::cerr << "note: " << skipped << " kMandarin readings with unexpected letters left out\n";

    int index = 0;
    for (auto &[syllable, number] : syllables)
        number = index++;

    const std::optional<std::string> phraseContent = ReadPlain(argv[2]);
    if (!phraseContent) {
        std::cerr << argv[2] << ": cannot be read\n";
        return 1;
    }
    const std::map<std::string, std::string> phrases = ReadPhrases(*phraseContent, readings);
    if (phrases.empty()) {
        std::cerr << argv[2] << ": no phrases found\n";
        return 1;
    }

    std::ostringstream out;
    out << "// Generated at build time from " << inputPath << " by vemra_pinyin_table_gen.\n"
        << "// Do not edit.\n\n"
        << "#include \"platform/PinyinTable.h\"\n\n"
        << "namespace platform::pinyin_table {\n\n"
        << "const char *const kSyllables[] = {\n";
    for (const auto &[syllable, number] : syllables)
        out << "    \"" << syllable << "\",\n";
    out << "};\n\n"
        << "const std::size_t kSyllableCount = " << syllables.size() << ";\n\n"
        << "const Entry kEntries[] = {\n";
    for (const auto &[codePoint, reading] : readings)
        out << "    {0x" << std::hex << std::uppercase << codePoint << std::dec << ", " << syllables[reading] << "},\n";
    out << "};\n\n"
        << "const std::size_t kEntryCount = " << readings.size() << ";\n\n"
        << "const Phrase kPhrases[] = {\n";
    for (const auto &[phrase, reading] : phrases)
        out << "    {" << Literal(phrase) << ", \"" << reading << "\"},\n";
    out << "};\n\n"
        << "const std::size_t kPhraseCount = " << phrases.size() << ";\n\n"
        << "} // namespace platform::pinyin_table\n";

    std::ofstream output(argv[3], std::ios::binary | std::ios::trunc);
    output << out.str();
    if (!output) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
