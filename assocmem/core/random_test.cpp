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

// Draws 11 to 20 of the portable generator's published sequence for seed 1, long
// after the 32-bit state first wrapped; a fraction is the draw over 32767, so a
// draw of 32767 gives exactly 1.
TEST(Random, FractionsFollowTheReferenceSequencePastTheStateWrap) {
    bam_random rng;
    rng.seconds_into_hour = fixed_clock;
    seed_from_clock(rng);
    for (int n = 0; n < 10; ++n) next_random(rng);
    const int expected[] = {2749, 12767, 9084, 12060, 32225, 17543, 25089, 21183, 25137, 25566};
    for (int value : expected) EXPECT_EQ(random_fraction(rng), value / 32767.0);
}

// Noise pressed twice within a second would otherwise undo itself: the same
// seed goes on with the sequence, a new one starts it afresh from that seed.
TEST(Random, SeedOfTheLastSecondGoesOnWithTheSequence) {
    static int clock = 1;
    bam_random rng;
    rng.seconds_into_hour = [] { return clock; };
    seed_from_clock(rng);
    EXPECT_EQ(next_random(rng), 16838);
    seed_from_clock(rng);
    EXPECT_EQ(next_random(rng), 5758);
    clock = 1234;
    seed_from_clock(rng);
    EXPECT_EQ(next_random(rng), 3558);
    clock = 1;
    seed_from_clock(rng);
    EXPECT_EQ(next_random(rng), 16838);
}
