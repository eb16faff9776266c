/*
 * Checks that floats and doubles are written as the shortest text that reads back to the same
 * bits, and that the token readers give the right verdicts. Fixed tables pin chosen values and
 * tokens; seeded random sweeps then set the writer against the reader and, where the C++ library
 * supports it, against std::to_chars and std::from_chars. Values are compared by bit pattern or by
 * text, since == cannot tell -0 from 0. The sweeps against the standard library count their
 * mismatches and print at most ten of them.
 */
#include "float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Lets a test name a float by its bits: 0x80000000 is -0, 0x7F800000 is infinity and 1 is the
// smallest denormal.
float from_bits(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Scientific notation wins only when it is strictly shorter: 1e-04 has five characters against six
// for 0.0001, while 0.001 and 1e-03 both have five and the tie goes to fixed.
TEST(FloatText, ShortestFixedOrScientific) {
    struct {
        float value;
        const char* want;
    } cases[] = {
        {0.5f, "0.5"},
        {1e-4f, "1e-04"},
        {0.001f, "0.001"},
        {100000.f, "1e+05"},
        {123456.f, "123456"},
        {123456792.f, "123456792"},  // fixed is shorter; a whole number prints exactly
        {1e30f, "1e+30"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.f, "0"},
        {-0.f, "-0"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    // Comparing the texts keeps the sign of -0 visible.
    for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.want) << c.want;
}

TEST(FloatText, ReadsBackBitForBit) {
    // The fixed seed draws the same bit patterns in each run, so a failure can be repeated.
    std::mt19937 random(21);
    for (int i = 0; i < 200000; ++i) {
        // Random bits, unlike random values from a range, spread the samples over both signs and
        // all exponents, denormals included.
        float v = from_bits(static_cast<uint32_t>(random()));
        // Infinities and NaNs have a text too, but read_float_token answers not_finite for them,
        // which would fail the check for ok below.
        if (!std::isfinite(v)) continue;
        std::string text = float_text(v);
        float back = 0;
        ASSERT_EQ(read_float_token(text, &back), float_reading::ok) << text;
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v)) << text;
    }
}

TEST(FloatText, TokenVerdicts) {
    // The range rows sit close to the limits. 1e-40 is denormal but not 0, so it is ok; 1e-46 is
    // less than half the smallest denormal and rounds to 0 from a nonzero digit, so it is out of
    // range, while 0e999999 has no nonzero digit and is a plain 0. 3.40282357e38 lies just above
    // the midpoint between the largest float and 2^128, so its nearest float is infinite.
    struct {
        const char* token;
        float_reading want;
        float value;
    } cases[] = {
        {"1.5", float_reading::ok, 1.5f},
        {"-0", float_reading::ok, -0.f},
        {".5", float_reading::ok, 0.5f},
        {"1.", float_reading::ok, 1.f},
        {"1e-40", float_reading::ok, 1e-40f},
        {"0e999999", float_reading::ok, 0.f},
        {"1e-46", float_reading::out_of_range, 0},
        {"-1e39", float_reading::out_of_range, 0},
        {"3.40282357e38", float_reading::out_of_range, 0},
        {"inf", float_reading::not_finite, 0},
        {"-Infinity", float_reading::not_finite, 0},
        {"NaN(x_1)", float_reading::not_finite, 0},
        {"+1", float_reading::not_a_number, 0},
        {" 1", float_reading::not_a_number, 0},
        {"0x10", float_reading::not_a_number, 0},
        {"1e", float_reading::not_a_number, 0},
        {"1,5", float_reading::not_a_number, 0},
        {"infin", float_reading::not_a_number, 0},
        {"nan(", float_reading::not_a_number, 0},
        {"", float_reading::not_a_number, 0},
        {"-", float_reading::not_a_number, 0},
    };
    for (const auto& c : cases) {
        float v = 0;
        EXPECT_EQ(read_float_token(c.token, &v), c.want) << c.token;
        // The value counts only for accepted tokens; the 0 in the other rows is a filler and sets
        // no rule for what a refused token leaves in v.
        if (c.want == float_reading::ok) {
            EXPECT_EQ(std::bit_cast<uint32_t>(v), std::bit_cast<uint32_t>(c.value)) << c.token;
        }
    }
}

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
// Where the C++ library has them, the text is std::to_chars's and the reading
// std::from_chars's, for every kind of float: what varnok wrote before stays the same.

std::string to_chars_text(float v) {
    // std::to_chars writes no terminator, so the string ends at result.ptr. The shortest text of a
    // float is far below 64 characters.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

TEST(FloatText, SameAsToChars) {
    // The edges by bit pattern: both zeros, the smallest denormal, the negative denormal of
    // largest magnitude, the largest float, the smallest normal one and both infinities.
    std::vector<uint32_t> bits = {0,           0x80000000u, 1,           0x807FFFFFu,
                                  0x7F7FFFFFu, 0x00800000u, 0x7F800000u, 0xFF800000u};
    // The exponent field stops at 254 because 255 holds the infinities and NaNs. For e = 127 the
    // three patterns are 1, the next float above 1 and the last float below 2.
    for (uint32_t e = 0; e < 255; ++e) {  // each power of two and its neighbours
        for (uint32_t m : {0u, 1u, 0x7FFFFFu}) bits.push_back(e << 23 | m);
    }
    for (int p = -45; p <= 38; ++p) {  // each power of ten and its neighbours
        uint32_t b =
            std::bit_cast<uint32_t>(std::strtof(("1e" + std::to_string(p)).c_str(), nullptr));
        // At p = -45, b is 1, so b - 2 wraps to 0xFFFFFFFF. That is a NaN, which the comparing
        // loop skips.
        for (uint32_t d = 0; d < 5; ++d) bits.insert(bits.end(), {b - d, b + d});
    }
    for (uint32_t v = 0; v < 1000; ++v) {  // small whole numbers and pixel levels
        bits.push_back(std::bit_cast<uint32_t>(static_cast<float>(v)));
        bits.push_back(std::bit_cast<uint32_t>(static_cast<float>(v) / 255.0f));
    }
    std::mt19937 random(2121);
    for (int i = 0; i < 1000000; ++i) bits.push_back(static_cast<uint32_t>(random()));
    // The remainder leaves the sign and exponent bits 0, so these are positive denormals or 0;
    // uniform bits give a zero exponent only about once in 256 draws.
    for (int i = 0; i < 100000; ++i) bits.push_back(static_cast<uint32_t>(random()) % 0x800000u);
    int wrong = 0;
    for (uint32_t b : bits) {
        float v = from_bits(b);
        // NaNs are left out, so this test sets no rule for their text.
        if (std::isnan(v)) continue;
        std::string want = to_chars_text(v), got = float_text(v);
        // The mismatch is tested first, so wrong counts only real differences and goes on counting
        // after the tenth message.
        if (got != want && ++wrong <= 10)
            ADD_FAILURE() << std::hex << b << ": " << got << " for " << want;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FloatText, ReadsAsFromChars) {
    std::mt19937 random(2122);
    // With n = 0 this returns an empty string, so tokens without any digit before the exponent,
    // such as "-" or ".e5", come up and test the refusals.
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
        return s;
    };
    int wrong = 0;
    for (int i = 0; i < 300000; ++i) {
        std::string token = random() % 4 == 0 ? "-" : "";
        token += digits(random() % 12);
        if (random() % 2) {
            token += '.';
            token += digits(random() % 12);
        }
        if (random() % 2) {
            token += random() % 2 ? "e" : "E";
            int sign = random() % 3;
            if (sign) token += sign == 1 ? "-" : "+";
            // Exponents up to 59 of either sign reach past both ends of the float range, so
            // out_of_range verdicts come up as well.
            token += std::to_string(random() % 60);
        }
        float want = 0, got = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), want,
                                         std::chars_format::general);
        // std::from_chars may stop before the end of the text, whereas read_float_token judges the
        // whole token, so a partial read is mapped to not_a_number.
        float_reading want_verdict =
            ec == std::errc::result_out_of_range                      ? float_reading::out_of_range
            : ec != std::errc() || end != token.data() + token.size() ? float_reading::not_a_number
            : !std::isfinite(want)                                    ? float_reading::not_finite
                                                                      : float_reading::ok;
        float_reading verdict = read_float_token(token, &got);
        // The values matter only when both verdicts are ok.
        bool same = verdict == want_verdict &&
                    (verdict != float_reading::ok ||
                     std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(want));
        if (!same && ++wrong <= 10) ADD_FAILURE() << token;
    }
    EXPECT_EQ(wrong, 0);
}
#endif

}  // namespace

// The history's accuracies are doubles: written as std::to_chars lays out the shortest
// digits, read back bit for bit, in the console and the page alike.
TEST(DoubleText, SameAsToCharsAndReadsBackBitForBit) {
    // std::nextafter(100.0, 0.0) is the last double below 100 and must not be written as 100.
    std::vector<double> values = {0,
                                  100,
                                  50,
                                  100.0 / 3,
                                  200.0 / 3,
                                  1e-5,
                                  1e22,
                                  1.5e17,
                                  0.1,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::nextafter(100.0, 0.0)};
    for (int n = 1; n <= 300; ++n)  // every percentage of up to 300 records
        for (int k = 0; k <= n; ++k) values.push_back(100.0 * k / n);
    std::mt19937_64 random(2121);
    for (int i = 0; i < 50000; ++i) {
        // One 64-bit draw fills a whole double. Infinities and NaNs are dropped, as
        // read_double_token takes finite values only.
        double v = std::bit_cast<double>(random());
        if (std::isfinite(v)) values.push_back(v);
    }
    int wrong = 0;
    for (double v : values) {
        char want[64];
        auto [end, ec] = std::to_chars(want, want + sizeof want, v);
        ASSERT_EQ(ec, std::errc());
        const std::string got = double_text(v);
        // Starting at -1 exposes a reader that reports success for 0 without writing it.
        double back = -1;
        bool read = read_double_token(got, &back);
        if ((got != std::string(want, end) || !read ||
             std::bit_cast<uint64_t>(back) != std::bit_cast<uint64_t>(v)) &&
            ++wrong <= 10)
            ADD_FAILURE() << got << " for " << std::string(want, end);
    }
    EXPECT_EQ(wrong, 0);
    double v = 0;
    // The whole token must be a finite numeral: "1 " fails for its trailing blank, "1,5" for the
    // comma and 1e999 because it exceeds the double range.
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "0x10", "inf", "nan", "1e999", "1,5"})
        EXPECT_FALSE(read_double_token(bad, &v)) << bad;
}
