/*
 * Checks platform::ToNumber against a table of texts, each paired with the whole number it must
 * read from the start of the text.
 */
#include "platform/NumberRule.h"

#include <gtest/gtest.h>

#include <climits>

struct NumberCase {
    const char *text;
    int value;
};

// Lets a failing case be reported by its quoted text instead of the raw bytes of the struct.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class NumberRuleTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberRuleTest, ReadsLeadingNumberCutTowardZero)
{
    EXPECT_EQ(platform::ToNumber(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Leading spaces and a plus sign are accepted, a fraction is cut toward zero ("-2.5" gives -2),
// text with no leading digit (".5", "-") gives 0, and values past the int range stop at INT_MAX or
// INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberRuleTest,
    ::testing::Values(NumberCase{"12秒", 12}, NumberCase{"abc", 0}, NumberCase{"3.9", 3},
                      NumberCase{"-1", -1}, NumberCase{"", 0}, NumberCase{"5.9", 5},
                      NumberCase{"-2.5", -2}, NumberCase{"+7", 7}, NumberCase{"  42", 42},
                      NumberCase{".5", 0}, NumberCase{"-", 0}, NumberCase{"007", 7},
                      NumberCase{"2147483647", INT_MAX},
                      NumberCase{"123456789012345678901234567890", INT_MAX},
                      NumberCase{"-123456789012345678901234567890", INT_MIN}));
