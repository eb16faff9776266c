/*
 * Checks codes against fixed values and their printed text against std::to_string. The second test
 * also takes each code apart with code_bit and lets print_code build it again, so both directions
 * must agree.
 */
#include "category_code.h"

#include <gtest/gtest.h>

#include <cstring>

#include "file_test_support.h"

TEST(CategoryCode, AddsPlaceValuesIn16Bits) {
    struct {
        std::vector<int16_t> bits;
        int16_t want;
    } cases[] = {
        {{1, 0, 1}, 5},
        {{0, 1}, 2},
        {{}, 0},
        {std::vector<int16_t>(15, 1), 32767},
        {std::vector<int16_t>(16, 1), -1},
        {[] {
             std::vector<int16_t> b(20, 0);
             b[15] = 1;
             return b;
         }(),
         -32768},
        {[] {
             std::vector<int16_t> b(20, 0);
             // Bits 16 and 19 lie past the 16-bit range, which leaves only the 1 from bit 0.
             b[16] = b[19] = b[0] = 1;
             return b;
         }(),
         1},
    };
    for (const auto& c : cases) EXPECT_EQ(category_code(c.bits), c.want);
    EXPECT_EQ(capture([](FILE* out) { print_code(out, "varnok ", {1, 0, 1}); }), "\tvarnok  5");
}

TEST(CategoryCode, PutCodeWritesWhatPrintCodePrintsForTheWidestCodes) {
    for (int16_t code : {int16_t{0}, int16_t{-1}, int16_t{32767}, int16_t{-32768}}) {
        const char* label = "really ";
        std::string text(code_text_room(std::strlen(label)), '#');
        char* end = put_code(text.data(), label, code);
        // -32768 fills the room exactly: a tab, 7 bytes of label, a blank and 6 for the number
        // make 15.
        ASSERT_LE(end, text.data() + text.size());
        std::string want = "\treally  " + std::to_string(code);
        EXPECT_EQ(std::string(text.data(), end), want);
        std::vector<int16_t> bits(16);
        for (int i = 0; i < 16; ++i) bits[i] = code_bit(code, i);
        EXPECT_EQ(capture([&](FILE* out) { print_code(out, label, bits); }), want);
    }
}
