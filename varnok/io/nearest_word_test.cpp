#include "nearest_word.h"

#include <gtest/gtest.h>

TEST(NearestWord, VoteMarginIsTheTluVotesToTurn) {
    struct {
        int vote, bit, margin;
    } cases[] = {
        {1, 1, 0}, {5, 1, 0},  {1, 0, 1}, {2, 0, 1},  {3, 0, 2},  {4, 0, 2},
        {0, 0, 0}, {-3, 0, 0}, {0, 1, 1}, {-1, 1, 1}, {-2, 1, 2}, {-3, 1, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vote_margin(c.vote, c.bit), c.margin) << c.vote << " to " << c.bit;
}

// Each case worked by hand: a word's cost is the sum over the committees that must turn of
// ceil(v / 2) for a vote v > 0 turned to 0 and floor(-v / 2) + 1 for a vote v <= 0 turned to 1.
TEST(NearestWord, SmallestMarginThenFewerCommitteesThenTheFirst) {
    struct {
        std::vector<int16_t> votes;
        std::vector<int16_t> words;
        size_t want;
        const char* why;
    } cases[] = {
        {{5, -3, 1}, {0b001, 0b101, 0b011}, 1, "the answer 101 is a word: cost 0"},
        {{5, -3, 1}, {0b110, 0b011}, 1, "110 costs 3 + 2 = 5, 011 costs 2 + 1 = 3"},
        {{1, 1, 1}, {0b000, 0b011}, 1, "000 costs 1 + 1 + 1, 011 costs 1"},
        {{3, 3, -1, -1},
         {0b0000, 0b1111},
         1,
         "0000 costs 2 + 2, 1111 costs 1 + 1 (vote -1: floor(1 / 2) + 1)"},
        {{6, -2, 0}, {0b111, 0b000}, 1, "111 costs 2 + 1 = 3 in two committees, 000 3 in one"},
        {{2, 2, -5}, {0b100, 0b000}, 1, "100 costs 1 + 1 + 3 = 5, 000 costs 1 + 1 = 2"},
        {{4, 0}, {0b00, 0b11}, 1, "00 costs 2, 11 costs 1 (a vote of 0 gives bit 0)"},
        {{2, -1}, {0b00, 0b11}, 0, "00 and 11 cost 1 each, in one committee each: the first"},
        {{2, -1}, {0b11, 0b00}, 0, "the same the other way round: the first again"},
        {{-1, -1, -1}, {0b001, 0b010, 0b100}, 0, "three words of cost 1: the first"},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest_word(c.votes, c.words), c.want) << c.why;
}

TEST(NearestWord, BitsPastTheCommitteesCountForNothing) {
    EXPECT_EQ(nearest_word({9}, {0b11, 0b01}), 0u);  // both cost 0 on the one committee
    std::vector<int16_t> votes(20, -9);
    votes[15] = 9;
    EXPECT_EQ(nearest_word(votes, {0, int16_t(0x8000)}), 1u);
}
