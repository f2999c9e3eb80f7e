/*
 * Checks the two number readers on strings: parseDecimal takes only digits with at most one point,
 * parseWholeNumber only digits, each inside inclusive bounds, and each reports whether it took the
 * text.
 */
#include "tools/dunes/Numbers.h"

#include <gtest/gtest.h>

#include <climits>

using namespace dunes;

TEST(ParseDecimal, TakesPlainDecimalsInsideTheRangeOnly)
{
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"30", true, 30.0},     {"0.25", true, 0.25}, {"14.", true, 14.0}, {".5", true, 0.5}, {"0007", true, 7.0},
        {"3600", true, 3600.0}, {"3600.5", false, 0}, // above the range
        {"0xAC44", false, 0},                         // hexadecimal
        {"1e3", false, 0},                            // exponent
        {"inf", false, 0},      {"nan", false, 0},    {"-1", false, 0},    {"+5", false, 0},  {" 5", false, 0},
        {"5 ", false, 0},       {"1.2.3", false, 0},  {".", false, 0},     {"", false, 0},    {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        double value = -1;
        // The bounds are inclusive: "3600" is taken and "3600.5" is not. value starts at -1, so a
        // taken case must overwrite it.
        EXPECT_EQ(parseDecimal(c.text, 0.0, 3600.0, value), c.taken) << "'" << c.text << "'";
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ParseWholeNumber, TakesDigitsInsideTheRangeOnly)
{
    struct Case {
        const char* text;
        bool taken;
        long value;
    };
    const Case cases[] = {
        {"44100", true, 44100},
        {"8000", true, 8000},
        {"192000", true, 192000},
        {"7999", false, 0},
        {"192001", false, 0},
        {"0xAC44", false, 0},
        {"44100.0", false, 0},
        {"4.41e4", false, 0},
        {"-44100", false, 0},
        {"", false, 0},
        {"99999999999999999999999999", false, 0}, // no overflow into range
    };
    for (const Case& c : cases) {
        long value = -1;
        // 8000 and 192000 are taken, 7999 and 192001 refused; a number too long for a long is
        // refused rather than wrapped into the range.
        EXPECT_EQ(parseWholeNumber(c.text, 8000, 192000, value), c.taken) << "'" << c.text << "'";
        if (c.taken) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    long value = 0;
    // Where long is 64 bits this string is exactly LONG_MAX and is taken, while the next number up
    // must be refused rather than overflow.
    EXPECT_TRUE(parseWholeNumber("9223372036854775807", 0, LONG_MAX, value));
    EXPECT_EQ(value, LONG_MAX);
    EXPECT_FALSE(parseWholeNumber("9223372036854775808", 0, LONG_MAX, value));
}
