#include "model/known_codes.h"

#include <gtest/gtest.h>

TEST(KnownCodes, DecodesAHandWorkedVoteTable) {
    // Committees of 5 TLUs voting +1, -3, +5 give bits 1, 0, 1: code 5, which no record had.
    // Margins to give 0 / 1: committee 0: 1 / 0; committee 1: 0 / 2; committee 2: 3 / 0.
    // Code 0 (bits 0 0 0) costs 1 + 0 + 3 = 4, code 2 (0 1 0) 1 + 2 + 3 = 6, code 3 (1 1 0)
    // 0 + 2 + 3 = 5, code 4 (0 0 1) 1 + 0 + 0 = 1, code 5 itself 0.
    const std::vector<int16_t> votes = {1, -3, 5};
    struct {
        std::vector<int16_t> known;
        int16_t answer;
    } cases[] = {
        {{0, 2, 3}, 0}, {{0, 2, 3, 4}, 4}, {{2, 3}, 3}, {{0, 5, 7}, 5}, {{2}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_known_code(votes, c.known), c.answer);
}

TEST(KnownCodes, TiesGoToFewerCommitteesChangedThenTheLowestCode) {
    // Votes +1 +1 (3 TLUs): code 3. Codes 1 and 2 each need one vote turned in one committee.
    EXPECT_EQ(nearest_known_code({1, 1}, {1, 2}), 1);
    // Votes +3 +1 +1: code 7. Code 6 (0 1 1) turns two votes of committee 0; code 1 (1 0 0)
    // one vote each of committees 1 and 2: the same total, fewer committees for 6.
    EXPECT_EQ(nearest_known_code({3, 1, 1}, {1, 6}), 6);
}

TEST(KnownCodes, BitsFromSixteenOnCostNothing) {
    // 17 committees: the 17th bit adds nothing to a code, whatever it votes.
    std::vector<int16_t> votes(17, -1);
    votes[16] = 9;
    EXPECT_EQ(nearest_known_code(votes, {0, 3}), 0);
    // Bit 15 makes the code negative.
    votes[15] = 1;
    EXPECT_EQ(nearest_known_code(votes, {-32768, 0}), -32768);
}

TEST(KnownCodes, SetMergesInOrder) {
    code_set set;
    for (int16_t c : {9, -32768, 32767, 0, 9, -1}) add_code(set, c);
    std::vector<int16_t> codes = {3, 9};
    merge_codes(set, &codes);
    EXPECT_EQ(codes, (std::vector<int16_t>{-32768, -1, 0, 3, 9, 32767}));
}

TEST(KnownCodes, LearnedCodeIsTheLowBitsAsTrainingReadsThem) {
    struct {
        int16_t code;
        int committees;
        int16_t learned;
    } cases[] = {{6, 2, 2}, {-1, 2, 3}, {9, 4, 9}, {-1, 16, -1}, {-32768, 15, 0}, {-5, 20, -5}};
    for (const auto& c : cases) EXPECT_EQ(learned_code(c.code, c.committees), c.learned);
}
