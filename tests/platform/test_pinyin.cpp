/*
 * Checks platform::Pinyin on single characters: it must give the first Mandarin reading without
 * tone marks, with ü written as v, and an empty string for anything that has no reading. It also
 * checks that CharacterCount and CharacterAt work in code points rather than UTF-16 units.
 */
#include "platform/Pinyin.h"

#include <gtest/gtest.h>

namespace {

// The name is both what a failure prints and the generated test name, so each must be unique and
// usable as a gtest name.
struct PinyinCase {
    const char *name;
    QString character;
    QString pinyin;
};

void PrintTo(const PinyinCase &c, std::ostream *out)
{
    *out << c.name;
}

class PinyinTest : public ::testing::TestWithParam<PinyinCase>
{
};

TEST_P(PinyinTest, GivesFirstReadingInPlainLetters)
{
    EXPECT_EQ(platform::Pinyin(GetParam().character), GetParam().pinyin);
}

// The last argument turns each case's name field into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Characters, PinyinTest,
    ::testing::Values(PinyinCase{"ToneMarkDropped", QStringLiteral("南"), QStringLiteral("nan")},
                      PinyinCase{"SecondSyllableOfCity", QStringLiteral("京"), QStringLiteral("jing")},
                      PinyinCase{"UmlautWrittenV", QStringLiteral("女"), QStringLiteral("nv")},
                      PinyinCase{"UmlautWithToneWrittenV", QStringLiteral("绿"), QStringLiteral("lv")},
                      // 行 is xíng háng: the first reading counts.
                      PinyinCase{"PolyphonicTakesFirstReading", QStringLiteral("行"), QStringLiteral("xing")},
                      PinyinCase{"SyllabicNasal", QStringLiteral("嗯"), QStringLiteral("n")},
                      PinyinCase{"OutsideBasicPlane", QString::fromUcs4(U"\U00020000", 1), QStringLiteral("he")},
                      // 兙 (decagram) is a Chinese character with no Mandarin reading.
                      PinyinCase{"HanWithoutReading", QStringLiteral("兙"), QString()},
                      PinyinCase{"LatinLetter", QStringLiteral("A"), QString()},
                      PinyinCase{"Digit", QStringLiteral("1"), QString()},
                      PinyinCase{"Empty", QString(), QString()}),
    [](const ::testing::TestParamInfo<PinyinCase> &info) { return std::string(info.param.name); });

TEST(PinyinCharacters, CountAndPickCodePointsNotUtf16Units)
{
    // Three characters, but four UTF-16 units, because U+20000 is stored as a surrogate pair.
    const QString text = QStringLiteral("南") + QString::fromUcs4(U"\U00020000", 1) + QStringLiteral("x");
    EXPECT_EQ(platform::CharacterCount(text), 3);
    // Positions count from 1, so the character after the pair is at 3, not 4.
    EXPECT_EQ(platform::CharacterAt(text, 1), QStringLiteral("南"));
    EXPECT_EQ(platform::CharacterAt(text, 2), QString::fromUcs4(U"\U00020000", 1));
    EXPECT_EQ(platform::CharacterAt(text, 3), QStringLiteral("x"));
    // Position 0 and any position past the last character give an empty string instead of failing.
    EXPECT_EQ(platform::CharacterAt(text, 0), QString());
    EXPECT_EQ(platform::CharacterAt(text, 4), QString());
    EXPECT_EQ(platform::CharacterCount(QString()), 0);
}

} // namespace
