#include "random.h"

#include <gtest/gtest.h>

TEST(RandomTest, FollowsTheReferenceSequenceFromStateOne) {
    random_state rng;
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
    for (int value : expected) EXPECT_EQ(next_random(rng), value);
}

TEST(RandomTest, StaysInRangeAcrossTheStateWrap) {
    random_state rng{0xFFFFFFFFu};
    for (int i = 0; i < 100000; ++i) {
        int r = next_random(rng);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}
