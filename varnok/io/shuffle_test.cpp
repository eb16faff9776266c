#include "shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Shuffle, GeneratorGivesTheSplitMix64Stream) {
    // The published first outputs for seed 0, then those a separate script of the same steps
    // gives for 1234567: the stream is the same on any machine, so a seed names one run.
    shuffle_generator zero{0};
    for (uint64_t want :
         {0xE220A8397B1DCDAFu, 0x6E789E6AA1B965F4u, 0x06C45D188009454Fu, 0xF88BB8A8724C81ECu})
        EXPECT_EQ(next_bits(zero), want);
    shuffle_generator other{1234567};
    for (uint64_t want : {0x599ED017FB08FC85u, 0x2C73F08458540FA5u, 0x883EBCE5A3F27C77u})
        EXPECT_EQ(next_bits(other), want);
}

TEST(Shuffle, DrawsBelowTheBoundEvenly) {
    shuffle_generator g{42};
    std::vector<int> seen(7, 0);
    for (int n = 0; n < 70000; ++n) {
        uint64_t v = draw_below(g, 7);
        ASSERT_LT(v, 7u);
        ++seen[v];
    }
    for (int s : seen) EXPECT_NEAR(s, 10000, 400);
    // A bound of 1 has one answer; a bound near 2^64 needs the draw again now and then.
    EXPECT_EQ(draw_below(g, 1), 0u);
    for (int n = 0; n < 100; ++n)
        EXPECT_LT(draw_below(g, (uint64_t(1) << 63) + 1), (uint64_t(1) << 63) + 1);
}

TEST(Shuffle, OrderIsAPermutationFixedBySeedAndPass) {
    std::vector<uint32_t> a, b, c;
    shuffle_generator g = pass_generator(1, 3);
    shuffled_order(g, 1000, &a);
    std::vector<uint32_t> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(sorted[i], i);
    g = pass_generator(1, 3);
    shuffled_order(g, 1000, &b);
    EXPECT_EQ(a, b);
    // Another pass, another seed: another order.
    g = pass_generator(1, 4);
    shuffled_order(g, 1000, &c);
    EXPECT_NE(a, c);
    g = pass_generator(2, 3);
    shuffled_order(g, 1000, &c);
    EXPECT_NE(a, c);
    // As worked out by a separate script of the same steps: a change of the drawing would
    // change every shuffled run.
    g = pass_generator(1, 1);
    shuffled_order(g, 8, &c);
    EXPECT_EQ(c, (std::vector<uint32_t>{7, 0, 2, 1, 5, 6, 4, 3}));
    g = pass_generator(1, 1);
    shuffled_order(g, 0, &c);
    EXPECT_TRUE(c.empty());
    shuffled_order(g, 1, &c);
    EXPECT_EQ(c, std::vector<uint32_t>{0});
}
