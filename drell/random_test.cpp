#include "random.h"

#include <gtest/gtest.h>

TEST(Random, FollowsTheReferenceSequenceFromStateOne) {
    random_state rng;
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
    for (int value : expected) EXPECT_EQ(next_random(rng), value);
}

// From the top state every product wraps modulo 2^32; a wider or signed state, or a lost
// shift or mask, gives other values.
TEST(Random, FollowsTheReferenceSequenceAcrossTheStateWrap) {
    random_state rng{0xFFFFFFFFu};
    const int expected[] = {15929, 4409, 9862, 26718, 8713, 28226};
    for (int value : expected) EXPECT_EQ(next_random(rng), value);
    EXPECT_EQ(rng.next, 3997353105u);
}

TEST(Random, ReachesTheReferenceValuesFarOut) {
    random_state rng;
    int values[10000];
    for (int& value : values) value = next_random(rng);
    EXPECT_EQ(values[999], 18604);
    EXPECT_EQ(values[9999], 29144);
    EXPECT_EQ(rng.next, 4057525361u);
}
