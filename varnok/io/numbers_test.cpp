/*
 * Checks the number grammar with tables of texts: where a numeral ends, how integers wrap to 16
 * bits, how reals round, and which tokens count as one whole number. The leading readers are shown
 * to accept a prefix that the whole-token readers refuse.
 */
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(LeadingInteger, ReadsSignAndDigitsAndCutsTo16Bits) {
    // 10^20 is a multiple of 65536, so the twenty nines, one less, end in sixteen set bits and
    // read as -1. "-32769" lies one below the smallest value and wraps to the largest.
    struct {
        const char* text;
        int16_t want;
    } cases[] = {
        {"5", 5},
        {"  -12x", -12},
        {"+7", 7},
        {"x3", 0},
        {"", 0},
        {"-", 0},
        {"32767", 32767},
        {"32768", -32768},
        {"65539", 3},
        {"-32769", 32767},
        {"99999999999999999999", -1},
        {"4.9", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_integer(c.text), c.want) << c.text;
}

TEST(LeadingInteger, ManyDigitsWrapAsTheWholeNumber) {
    // 10^20 mod 65536 = 0 because 2^16 divides it.
    EXPECT_EQ(leading_integer("100000000000000000000"), 0);
    // The last digit still counts after the higher ones have wrapped away.
    EXPECT_EQ(leading_integer("100000000000000000001"), 1);
}

TEST(LeadingReal, ReadsPlainDecimalNotationOnly) {
    // "1e" and "2e+" give the digits before the incomplete exponent, and "0x10" gives the 0 before
    // the x. "1e39" is a full numeral, but beyond the float range, so it falls back to 0.
    struct {
        const char* text;
        float want;
    } cases[] = {
        {"0.5", 0.5f},  {" -1.25e1", -12.5f}, {".5", 0.5f},  {"5.", 5.0f},  {"1e", 1.0f},
        {"2e+", 2.0f},  {"x", 0.0f},          {"", 0.0f},    {"nan", 0.0f}, {"inf", 0.0f},
        {"0x10", 0.0f}, {"1e39", 0.0f},       {"0.1", 0.1f}, {"+3", 3.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_real(c.text), c.want) << c.text;
}

TEST(NumeralToFloat, RoundsOnceToNearestAndAcceptsUnderflow) {
    float v = -1;
    ASSERT_TRUE(numeral_to_float("16777217", &v));  // halfway: ties to even
    EXPECT_EQ(v, 16777216.0f);
    ASSERT_TRUE(numeral_to_float("1e-60", &v));
    EXPECT_EQ(v, 0.0f);
    ASSERT_TRUE(numeral_to_float("-1e-60", &v));
    // -0 equals 0, so only the sign bit shows that the minus survived the underflow.
    EXPECT_TRUE(std::signbit(v));
    ASSERT_TRUE(numeral_to_float("3.4028234e38", &v));
    EXPECT_EQ(v, 3.4028234e38f);
    EXPECT_FALSE(numeral_to_float("3.5e38", &v));
    // An exponent far too large must still count as overflow.
    EXPECT_FALSE(numeral_to_float("-1e99999999999", &v));
}

TEST(RealNumeralLength, TakesTheExponentOnlyWithDigits) {
    struct {
        const char* text;
        size_t want;
    } cases[] = {
        {"1.5e3x", 5}, {"1.5ex", 3}, {"-.5", 3}, {".", 0}, {"-", 0}, {"2.0.0", 3}, {"7e-2", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(real_numeral_length(c.text), c.want) << c.text;
}

TEST(ReadsAs, TakesOnlyATokenThatIsOneWholeNumber) {
    // "+65539" is 65539 as a real but 3 as an integer, since only integers are cut to 16 bits. The
    // values in refused columns are fillers and are not compared.
    struct {
        const char* token;
        bool real;
        float real_value;
        bool integer;
        int16_t integer_value;
    } cases[] = {
        {"12", true, 12, true, 12},
        {"-3", true, -3, true, -3},
        {"+65539", true, 65539, true, 3},
        {"1.5", true, 1.5f, false, 0},
        {"-.5e1", true, -5, false, 0},
        {"1e", false, 0, false, 0},  // the reader takes "1" and then meets "e"
        {"2.0.0", false, 0, false, 0},
        {"1e39", false, 0, false, 0},  // beyond the float range
        {"nan", false, 0, false, 0},
        {"0x10", false, 0, false, 0},
        {"+", false, 0, false, 0},
        {"", false, 0, false, 0},
        {" 1", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so a reader that returns true without writing its result fails the
        // value check.
        float r = -99;
        int16_t i = -99;
        EXPECT_EQ(reads_as_real(c.token, &r), c.real) << c.token;
        if (c.real) {
            EXPECT_EQ(r, c.real_value) << c.token;
        }
        EXPECT_EQ(reads_as_integer(c.token, &i), c.integer) << c.token;
        if (c.integer) {
            EXPECT_EQ(i, c.integer_value) << c.token;
        }
    }
}
