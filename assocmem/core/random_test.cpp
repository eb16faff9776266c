#include "random.h"

#include <gtest/gtest.h>

static int fixed_clock() {
    return 1;
}

TEST(Random, SeededWithOneGivesTheReferenceSequence) {
    bam_random rng;
    rng.seconds_into_hour = fixed_clock;
    seed_from_clock(rng);
    const int expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int value : expected) EXPECT_EQ(next_random(rng), value);
}

TEST(Random, SeedIsTheSecondsIntoTheHour) {
    bam_random rng;
    rng.seconds_into_hour = [] { return 59 * 60 + 59; };
    seed_from_clock(rng);
    EXPECT_EQ(rng.next, 3599u);
    int now = clock_seconds_into_hour();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 3600);
}

TEST(Random, FractionSpansZeroToOne) {
    bam_random rng;
    for (int n = 0; n < 100000; ++n) {
        double u = random_fraction(rng);
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
    }
}
