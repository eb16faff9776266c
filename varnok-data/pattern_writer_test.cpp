/*
 * Checks the number format, the life of an output file and the layout of a pattern. The format
 * tests compare texts with fixed cases and then read random floats back through the numeral
 * reader. The file tests look at the directory before and after commit or discard, and the layout
 * test writes to memory and compares the whole text.
 */
#include "pattern_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <random>

#include "data_test_support.h"
#include "numbers.h"

namespace {

std::string formatted(float v) {
    char text[32];
    // The string is built from the returned length, so the test does not depend on a terminating
    // zero.
    return std::string(text, format_value(v, text));
}

class OutputFile : public in_temp_dir {};

}  // namespace

TEST(FormatValue, ShortestDecimalAndIntegersWithoutAPoint) {
    struct {
        float value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {255, "255"},
        {-3, "-3"},
        {0.1f, "0.1"},
        {-0.5f, "-0.5"},
        {1.0f / 3, "0.33333334"},
        {16777216, "16777216"},
        {1e20f, "1e+20"},
        {FLT_MAX, "3.4028235e+38"},
        {FLT_MIN, "1.1754944e-38"},
        {FLT_TRUE_MIN, "1e-45"},
        {-0.0f, "-0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatted(c.value), c.text);
}

// Whatever the float, varnok reads the text back to the same bits.
TEST(FormatValue, ReadsBackBitForBitThroughVarnoksReader) {
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns reach both signs, subnormals and the whole range of exponents, which
        // drawing evenly from an interval would hardly do. About 1 in 256 is an infinity or NaN
        // and is skipped.
        float v = std::bit_cast<float>(uint32_t(random()));
        if (!std::isfinite(v)) continue;
        std::string text = formatted(v);
        float back = 0;
        ASSERT_EQ(real_numeral_length(text), text.size()) << text;
        ASSERT_TRUE(numeral_to_float(text, &back)) << text;
        // Comparing bits tells -0 from 0, which compare equal as floats.
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v)) << text;
    }
}

TEST_F(OutputFile, AppearsOnlyWhenCommitted) {
    output_file out;
    std::string error;
    ASSERT_TRUE(open_output("made.pat", stdout, &out, &error)) << error;
    std::fputs("hdr 1 1 1\n", out.stream);
    // No file by that name yet (the temporary one has none, or one of its own).
    std::vector<std::string> writing = files_here();
    EXPECT_EQ(std::count(writing.begin(), writing.end(), "made.pat"), 0);
    EXPECT_LE(writing.size(), 1u);
    ASSERT_TRUE(finish_output(out, &error)) << error;
    ASSERT_TRUE(commit_output(out, &error)) << error;
    EXPECT_EQ(files_here(), std::vector<std::string>{"made.pat"});
    EXPECT_EQ(file_text("made.pat"), "hdr 1 1 1\n");

    // The same output_file is opened again after its commit, and this time discarded without being
    // finished.
    ASSERT_TRUE(open_output("dropped.pat", stdout, &out, &error));
    std::fputs("hdr", out.stream);
    discard_output(out);
    EXPECT_EQ(files_here(), std::vector<std::string>{"made.pat"});
}

TEST_F(OutputFile, ReplacesAnOldFileWhole) {
    // The old text is longer than the new, so overwriting it in place would leave a tail behind.
    write_file("old.pat", "old content that is longer\n");
    output_file out;
    std::string error;
    ASSERT_TRUE(open_output("old.pat", stdout, &out, &error));
    std::fputs("new\n", out.stream);
    ASSERT_TRUE(finish_output(out, &error));
    ASSERT_TRUE(commit_output(out, &error));
    EXPECT_EQ(file_text("old.pat"), "new\n");
}

TEST_F(OutputFile, ADirectoryThatIsNotThereIsRefused) {
    output_file out;
    std::string error;
    EXPECT_FALSE(open_output("no/such/dir/x.pat", stdout, &out, &error));
    EXPECT_EQ(error, "no/such/dir/x.pat: cannot write: No such file or directory");
}

TEST(PatternRecord, RowsOfValuesThenTheCode) {
    const float image[] = {0, 1.5f, 255, -2, 0.25f, 7};
    std::vector<char> line;
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates its own buffer; text and size are valid once it is closed, and the
    // buffer is then freed here.
    FILE* out = open_memstream(&text, &size);
    write_pattern_header(out, 4, 2, 3);
    write_pattern_record(out, image, 2, 3, 9, line);
    // The same six values as 3 rows of 2, with a negative code, so no code line follows.
    write_pattern_record(out, image, 3, 2, -1, line);
    std::fclose(out);
    EXPECT_EQ(std::string(text, size),
              "hdr 4 2 3\n0 1.5 255\n-2 0.25 7\n9\n0 1.5\n255 -2\n0.25 7\n");
    std::free(text);
}
