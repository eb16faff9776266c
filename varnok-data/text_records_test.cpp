/*
 * Runs short literal texts through the line splitter and the CSV and libsvm row parsers. Good rows
 * are checked by the label and the image they yield, bad rows by the exact message. Each parser
 * gets the number of values due, and the label is not one of them.
 */
#include "text_records.h"

#include <gtest/gtest.h>

TEST(TextLines, LineEndsOfEitherKind) {
    // The empty middle line counts as a line, and "last" is returned though no line end follows
    // it.
    text_lines lines{"a,b\r\n\nlast"};
    std::string_view line;
    std::vector<std::string> got;
    while (next_line(lines, &line)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"a,b", "", "last"}));
    // The call that returns false leaves the number at the last line taken.
    EXPECT_EQ(lines.number, 3);
}

TEST(CsvRow, LabelFirstOrLastAndValuesAsVarnokReadsThem) {
    std::vector<float> image;
    int32_t label = -1;
    std::string error;
    ASSERT_TRUE(parse_csv_row("7,0,255,1.5", 3, label_place::first, image, &label, &error));
    EXPECT_EQ(label, 7);
    EXPECT_EQ(image, (std::vector<float>{0, 255, 1.5f}));
    // Blanks and tabs around a field are dropped, and a plus sign or a missing digit before the
    // point is accepted.
    ASSERT_TRUE(
        parse_csv_row(" -1e2 ,\t+.5,3.0, 32767 ", 3, label_place::last, image, &label, &error))
        << error;
    EXPECT_EQ(label, 32767);
    EXPECT_EQ(image, (std::vector<float>{-100, 0.5f, 3}));
    // 1e-50 is too small for a float and becomes 0 without a fault, unlike 1e39 below. The image
    // shrinks from 3 values to 1.
    ASSERT_TRUE(parse_csv_row("2.0,1e-50", 1, label_place::first, image, &label, &error));
    EXPECT_EQ(label, 2);
    EXPECT_EQ(image, std::vector<float>{0});
}

// Fields count from 1 with the label included, so with the label first the third value is field 4.
// An empty line is one empty field. A long field is quoted only up to its first 20 characters.
TEST(CsvRow, NamesTheFieldAndTheFault) {
    struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"1,2,3", "3 fields where 4 are due (a label and 3 values)"},
        {"1,2,3,4,5", "5 fields where 4 are due (a label and 3 values)"},
        {"", "1 fields where 4 are due (a label and 3 values)"},
        {"1,2,x,4", "field 3: \"x\" is no number"},
        {"1,2,,4", "field 3: \"\" is no number"},
        {"1,2,3 4,4", "field 3: \"3 4\" is no number"},
        {"1,nan,3,4", "field 2: \"nan\" is no number"},
        {"1,inf,3,4", "field 2: \"inf\" is no number"},
        {"1,0x10,3,4", "field 2: \"0x10\" is no number"},
        {"1,2,3,1e39", "field 4: \"1e39\" is beyond the range of a 32-bit float"},
        {"cat,1,2,3", "field 1: label \"cat\" is not a whole number from 0 to 32767"},
        {"3.5,1,2,3", "field 1: label \"3.5\" is not a whole number from 0 to 32767"},
        {"-1,1,2,3", "field 1: label \"-1\" is not a whole number from 0 to 32767"},
        {"32768,1,2,3", "field 1: label \"32768\" is not a whole number from 0 to 32767"},
        {"1,2,3,1234567890123456789012345x", "field 4: \"12345678901234567890...\" is no number"},
    };
    for (const auto& c : cases) {
        std::vector<float> image;
        int32_t label;
        std::string error;
        EXPECT_FALSE(parse_csv_row(c.line, 3, label_place::first, image, &label, &error)) << c.line;
        EXPECT_EQ(error, c.message) << c.line;
    }
}

// Index i lands in image[i - 1], so 4:255 sets image[3]; indices 2, 3 and 5 are not named and stay
// 0.
TEST(LibsvmRow, SparseValuesFromIndexOne) {
    std::vector<float> image;
    int32_t label = -1;
    std::string error;
    ASSERT_TRUE(parse_libsvm_row("3 1:0.5 4:255\t6:-1 ", 6, image, &label, &error)) << error;
    EXPECT_EQ(label, 3);
    EXPECT_EQ(image, (std::vector<float>{0.5f, 0, 0, 255, 0, -1}));
    // A label alone is a full row of zeros, and nothing of the six values before it remains.
    ASSERT_TRUE(parse_libsvm_row("0", 2, image, &label, &error));
    EXPECT_EQ(image, (std::vector<float>{0, 0}));
}

// With 4 values due, 0 and 5 are the nearest indices out of range. A repeated index fails the same
// check as a descending one.
TEST(LibsvmRow, NamesTheFault) {
    struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"-1 1:1", "label \"-1\" is not a whole number from 0 to 32767"},
        {"1 0:1", "\"0:1\" is not index:value with an index from 1 to 4"},
        {"1 5:1", "\"5:1\" is not index:value with an index from 1 to 4"},
        {"1 2", "\"2\" is not index:value with an index from 1 to 4"},
        {"1 x:2", "\"x:2\" is not index:value with an index from 1 to 4"},
        {"1 3:1 2:1", "index 2 after 3: indices must ascend"},
        {"1 2:1 2:1", "index 2 after 2: indices must ascend"},
        {"1 2:abc", "index 2: \"abc\" is no number"},
        {"1 2:", "index 2: \"\" is no number"},
        {"1 2:1e40", "index 2: \"1e40\" is beyond the range of a 32-bit float"},
    };
    for (const auto& c : cases) {
        std::vector<float> image;
        int32_t label;
        std::string error;
        EXPECT_FALSE(parse_libsvm_row(c.line, 4, image, &label, &error)) << c.line;
        EXPECT_EQ(error, c.message) << c.line;
    }
}
