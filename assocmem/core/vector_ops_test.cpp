/*
 * Checks noise, clearing and complement both inside and beyond the cells in use, with the pattern
 * k % 3 == 0 laid over both vectors first. The clock is pinned to 17, so a second generator whose
 * state is set to 17 by hand can replay the draws and predict which cells flip. Small shapes leave
 * many cells unused, which exposes a write past the size.
 */
#include "vector_ops.h"

#include <gtest/gtest.h>

namespace {

int clock_at_seventeen() {
    return 17;
}

struct VectorOps : testing::Test {
    bam_parameters params_;
    bam_memory memory_;
    bam_random rng_;
    void SetUp() override {
        clear_memory(memory_);
        // A gets 5 * 4 = 20 cells in use and B 2 * 3 = 6; the complement test below relies on both
        // numbers.
        set_dimensions(params_, 5, 4, 2, 3);
        rng_.seconds_into_hour = clock_at_seventeen;
        for (int k = 0; k < max_cells; ++k) memory_.vector_a[k] = memory_.vector_b[k] = k % 3 == 0;
    }
};

TEST_F(VectorOps, NoNoiseFlipsNothing) {
    static bam_memory before;
    before = memory_;
    add_noise(params_, memory_, rng_, 'A');
    add_noise(params_, memory_, rng_, 'B');
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory_.vector_a[k], before.vector_a[k]);
        EXPECT_EQ(memory_.vector_b[k], before.vector_b[k]);
    }
}

TEST_F(VectorOps, FullNoiseFlipsEveryCellInUseWhoseDrawIsBelowTheTop) {
    params_.noise_percent = 100;
    // A now uses 12 * 12 = 144 cells, the whole vector, so each k in the loop below has a draw of
    // its own.
    set_dimensions(params_, 12, 12, 2, 3);
    memory_.vector_a[5] = 3;   // positive: flips to 0
    memory_.vector_a[6] = -2;  // not positive: flips to 1
    static bam_memory before;
    before = memory_;
    bam_random draws;
    draws.next = 17;
    add_noise(params_, memory_, rng_, 'a');
    for (int k = 0; k < max_cells; ++k) {
        // p is 1 here, and only a draw of 32767 gives a fraction that is not below it.
        bool flipped = next_random(draws) < 32767;
        int16_t expected = flipped ? (before.vector_a[k] > 0 ? 0 : 1) : before.vector_a[k];
        EXPECT_EQ(memory_.vector_a[k], expected) << k;
    }
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(memory_.vector_b[k], before.vector_b[k]);
}

// Within one second of the clock the second noise goes on with the draws after
// the first one's: were it seeded again, it would flip the same cells back.
TEST_F(VectorOps, NoiseOnBStaysWithinBSizeAndGoesOnWithinTheSameSecond) {
    params_.noise_percent = 40;
    bam_random draws;
    draws.next = 17;
    // The second generator is not reset between the letters, so B's six cells are checked against
    // draws 1 to 6 and then 7 to 12.
    for (char letter : {'B', 'x'}) {  // any letter but A selects B
        SCOPED_TRACE(letter);
        for (int k = 0; k < max_cells; ++k) memory_.vector_b[k] = k % 3 == 0;
        add_noise(params_, memory_, rng_, letter);
        for (int k = 0; k < params_.b_size; ++k) {
            bool flipped = random_fraction(draws) < 0.4;
            EXPECT_EQ(memory_.vector_b[k], flipped ? k % 3 != 0 : k % 3 == 0) << k;
        }
        for (int k = params_.b_size; k < max_cells; ++k)
            EXPECT_EQ(memory_.vector_b[k], k % 3 == 0) << k;
    }
}

TEST_F(VectorOps, ZeroClearsAllCellsComplementOnlyThoseInUse) {
    struct Case {
        which_vector vector;
        bool a_zero, b_zero;
    } cases[] = {{which_vector::a, true, false},
                 {which_vector::b, false, true},
                 {which_vector::both, true, true}};
    for (const Case& c : cases) {
        // Lays the pattern again, since the case before has cleared cells.
        SetUp();
        zero_vector(memory_, c.vector);
        for (int k = 0; k < max_cells; ++k) {
            EXPECT_EQ(memory_.vector_a[k], c.a_zero ? 0 : k % 3 == 0) << k;
            EXPECT_EQ(memory_.vector_b[k], c.b_zero ? 0 : k % 3 == 0) << k;
        }
    }
    SetUp();
    memory_.vector_a[0] = 9;  // any value but 0 complements to 0
    complement_vector(params_, memory_, which_vector::a);
    complement_vector(params_, memory_, which_vector::b);
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory_.vector_a[k], k < 20 ? k % 3 != 0 : k % 3 == 0) << k;
        EXPECT_EQ(memory_.vector_b[k], k < 6 ? k % 3 != 0 : k % 3 == 0) << k;
    }
}

TEST_F(VectorOps, ZeroThenComplementFillsAFullVector) {
    // Returns to the default shapes, in which A uses the whole vector; with the fixture's 20 cells
    // the rest would stay 0.
    init_parameters(params_);
    zero_vector(memory_, which_vector::a);
    complement_vector(params_, memory_, which_vector::a);
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(memory_.vector_a[k], 1);
}

}  // namespace
