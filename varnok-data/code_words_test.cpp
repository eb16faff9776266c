/*
 * Checks the code words against distances counted independently, against words written out in full
 * and at the limits of each rung. The same word lists also test min_distance, whose search by
 * masks must agree with the plain comparison of pairs here.
 */
#include "code_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace {

// The smallest distance between two of `words`, pair by pair.
int pairwise_distance(const std::vector<int16_t>& words) {
    // Starts above any distance 16-bit words can have; fewer than two words would leave it at 99.
    int least = 99;
    for (size_t a = 0; a < words.size(); ++a)
        for (size_t b = a + 1; b < words.size(); ++b)
            least = std::min(least, std::popcount(unsigned(uint16_t(words[a] ^ words[b]))));
    return least;
}

}  // namespace

// Takes both ends of each rung, where a wrong limit in spread_words would show: 16 classes are 8
// apart, 17 only 7.
TEST(CodeWords, SpreadWordsReachTheirRungsDistance) {
    struct {
        int32_t classes;
        int distance;
    } cases[] = {
        {2, 15}, {3, 10}, {4, 10}, {5, 8},   {10, 8},  {16, 8},   {17, 7},   {32, 7},
        {33, 6}, {64, 6}, {65, 5}, {128, 5}, {129, 4}, {1024, 4}, {1025, 3}, {2048, 3},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> words = spread_words(c.classes);
        ASSERT_EQ(words.size(), size_t(c.classes));
        EXPECT_EQ(pairwise_distance(words), c.distance) << c.classes << " classes";
        EXPECT_EQ(min_distance(words), c.distance) << c.classes << " classes";
        EXPECT_EQ(words[0], 0) << c.classes << " classes";
        // A negative word would have bit 15 set, outside the 15 committees.
        for (int16_t w : words) EXPECT_TRUE(w >= 0) << c.classes << " classes: " << w;
    }
}

TEST(CodeWords, TenClassesGetTheFirstTenHadamardRows) {
    // Row i, bit j - 1: the parity of i & j; row 1 alternates, row 2 goes in pairs, ...
    EXPECT_EQ(spread_words(10),
              (std::vector<int16_t>{0b000000000000000, 0b101010101010101, 0b110011001100110,
                                    0b011001100110011, 0b111100001111000, 0b010110100101101,
                                    0b001111000011110, 0b100101101001011, 0b111111110000000,
                                    0b010101011010101}));
    // From 17 classes on, the complements follow the rows.
    std::vector<int16_t> seventeen = spread_words(17);
    // Word 16 is the complement of row 0, which is all zeros, hence all 15 bits set.
    EXPECT_EQ(seventeen[16], 0x7fff);
    EXPECT_TRUE(std::equal(seventeen.begin(), seventeen.begin() + 16, spread_words(16).begin()));
}

TEST(CodeWords, OneHotIsOneBitAClass) {
    EXPECT_EQ(one_hot_words(1), std::vector<int16_t>{1});
    EXPECT_EQ(one_hot_words(4), (std::vector<int16_t>{1, 2, 4, 8}));
    std::vector<int16_t> fifteen = one_hot_words(most_one_hot_classes);
    EXPECT_EQ(fifteen.back(), 0x4000);
    // Two words of one bit each differ in exactly those two bits, however many classes there are.
    EXPECT_EQ(min_distance(fifteen), 2);
}

// Fewer than two words give 0. In {3, 5, 6} the pairs differ by 6, 5 and 3, two bits each, so the
// search must pass over distance 1.
TEST(CodeWords, MinDistanceOfFewOrCloseWords) {
    struct {
        std::vector<int16_t> words;
        int distance;
    } cases[] = {
        {{}, 0},        {{5}, 0},          {{0, 1}, 1},
        {{0, 3}, 2},    {{0, 0x7fff}, 15}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {{3, 5, 6}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(min_distance(c.words), c.distance);
}

// Each name must survive parsing and printing; a near miss such as "onehot" is refused.
TEST(CodeWords, ChoiceNames) {
    code_choice choice = code_choice::binary;
    for (const char* name : {"binary", "one-hot", "spread"}) {
        ASSERT_TRUE(parse_code_choice(name, &choice)) << name;
        EXPECT_STREQ(code_choice_name(choice), name);
    }
    EXPECT_FALSE(parse_code_choice("onehot", &choice));
    EXPECT_FALSE(parse_code_choice("", &choice));
}
