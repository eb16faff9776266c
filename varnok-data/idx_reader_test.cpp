/*
 * Feeds parse_idx byte strings, mostly built by idx_bytes, and checks the parsed fields for sound
 * files and the exact message for damaged ones.
 */
#include "idx_reader.h"

#include <gtest/gtest.h>

#include "data_test_support.h"

TEST(IdxReader, ImagesAndLabels) {
    // The bytes stay in a named string because idx.data points into them after parsing.
    std::string images = idx_bytes({2, 2, 3}, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 255});
    idx_file idx;
    std::string error;
    ASSERT_TRUE(parse_idx(images, 3, "i", &idx, &error)) << error;
    EXPECT_EQ(idx.count, 2u);
    EXPECT_EQ(idx.rows, 2u);
    EXPECT_EQ(idx.columns, 3u);
    EXPECT_EQ(idx.item_size, 6u);
    // The last value of the second image: 1 * 6 + 1 * 3 + 2 = 11.
    EXPECT_EQ(idx.data[11], 255);
    std::string labels = idx_bytes({3}, {9, 0, 4});
    ASSERT_TRUE(parse_idx(labels, 1, "l", &idx, &error)) << error;
    EXPECT_EQ(idx.count, 3u);
    EXPECT_EQ(idx.item_size, 1u);
    EXPECT_EQ(idx.data[2], 4);
}

TEST(IdxReader, RefusesEachKindOfDamage) {
    // Two images of 2 bytes after a 16-byte header, 20 bytes in all. Cut to 17, one byte is left
    // and record 1 is incomplete; at 18, record 1 is whole and record 2 missing; at 19, record 2
    // is incomplete.
    std::string good = idx_bytes({2, 1, 2}, {1, 2, 3, 4});
    std::string wrong_type = good;
    // Byte 2 holds the data type, so only that check can fail.
    wrong_type[2] = 0x0D;
    struct {
        std::string bytes;
        int dimensions;
        const char* message;
    } cases[] = {
        {"", 3, "f: not an IDX file: 0 bytes"},
        {"\x1f\x8b\x08", 3, "f: not an IDX file: 3 bytes"},
        {"P5\n28 28\n255\n", 3, "f: not an IDX file: magic number 0x50350a32"},
        {wrong_type, 3, "f: IDX data type 0x0d is not unsigned bytes (0x08)"},
        {idx_bytes({2}, {1, 2}), 3, "f: IDX file of 1 dimensions; images have 3"},
        {good, 1, "f: IDX file of 3 dimensions; labels have 1"},
        {good.substr(0, 10), 3, "f: cut short in its IDX header"},
        {good.substr(0, 17), 3, "f: cut short: record 1 of 2 is incomplete"},
        {good.substr(0, 18), 3, "f: cut short: record 2 of 2 is missing"},
        {good.substr(0, 19), 3, "f: cut short: record 2 of 2 is incomplete"},
        {good + "xyz", 3, "f: 3 bytes after the last of its 2 images"},
        {idx_bytes({2}, {1, 2, 3}), 1, "f: 1 bytes after the last of its 2 labels"},
        {idx_bytes({3}, {1}), 1, "f: cut short: record 2 of 3 is missing"},
        {idx_bytes({1, 0, 5}, {}), 3, "f: images of 0 x 5 values"},
        {idx_bytes({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {1}), 3,
         "f: cut short: record 1 of 4294967295 is incomplete"},
    };
    for (const auto& c : cases) {
        idx_file idx;
        std::string error;
        EXPECT_FALSE(parse_idx(c.bytes, c.dimensions, "f", &idx, &error)) << c.message;
        // The exact text matters because it carries the record number and tells incomplete from
        // missing.
        EXPECT_EQ(error, c.message);
    }
}
