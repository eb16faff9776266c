#include "vector_ops.h"

#include <gtest/gtest.h>

namespace {

int clock_at_seventeen() {
    return 17;
}

struct VectorOpsTest : testing::Test {
    bam_parameters params;
    bam_memory memory;
    bam_random rng;
    void SetUp() override {
        clear_memory(memory);
        set_dimensions(params, 5, 4, 2, 3);
        rng.seconds_into_hour = clock_at_seventeen;
        for (int k = 0; k < max_cells; ++k) memory.vector_a[k] = memory.vector_b[k] = k % 3 == 0;
    }
};

TEST_F(VectorOpsTest, NoNoiseFlipsNothing) {
    static bam_memory before;
    before = memory;
    add_noise(params, memory, rng, 'A');
    add_noise(params, memory, rng, 'B');
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory.vector_a[k], before.vector_a[k]);
        EXPECT_EQ(memory.vector_b[k], before.vector_b[k]);
    }
}

TEST_F(VectorOpsTest, FullNoiseFlipsEveryCellInUseWhoseDrawIsBelowTheTop) {
    params.noise_percent = 100;
    set_dimensions(params, 12, 12, 2, 3);
    memory.vector_a[5] = 3;   // positive: flips to 0
    memory.vector_a[6] = -2;  // not positive: flips to 1
    static bam_memory before;
    before = memory;
    bam_random draws;
    draws.next = 17;
    add_noise(params, memory, rng, 'a');
    for (int k = 0; k < max_cells; ++k) {
        bool flipped = next_random(draws) < 32767;
        int16_t expected = flipped ? (before.vector_a[k] > 0 ? 0 : 1) : before.vector_a[k];
        EXPECT_EQ(memory.vector_a[k], expected) << k;
    }
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(memory.vector_b[k], before.vector_b[k]);
}

TEST_F(VectorOpsTest, NoiseOnBStaysWithinBSizeAndRepeatsWithinTheSameSecond) {
    params.noise_percent = 40;
    add_noise(params, memory, rng, 'B');
    static bam_memory first;
    first = memory;
    for (int k = params.b_size; k < max_cells; ++k) EXPECT_EQ(memory.vector_b[k], k % 3 == 0);
    for (int k = 0; k < max_cells; ++k) memory.vector_b[k] = k % 3 == 0;
    add_noise(params, memory, rng, 'x');  // any letter but A selects B
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(memory.vector_b[k], first.vector_b[k]);
}

TEST_F(VectorOpsTest, ZeroClearsAllCellsComplementOnlyThoseInUse) {
    struct Case {
        which_vector vector;
        bool a_zero, b_zero;
    } cases[] = {{which_vector::a, true, false},
                 {which_vector::b, false, true},
                 {which_vector::both, true, true}};
    for (const Case& c : cases) {
        SetUp();
        zero_vector(memory, c.vector);
        for (int k = 0; k < max_cells; ++k) {
            EXPECT_EQ(memory.vector_a[k], c.a_zero ? 0 : k % 3 == 0) << k;
            EXPECT_EQ(memory.vector_b[k], c.b_zero ? 0 : k % 3 == 0) << k;
        }
    }
    SetUp();
    memory.vector_a[0] = 9;  // any value but 0 complements to 0
    complement_vector(params, memory, which_vector::a);
    complement_vector(params, memory, which_vector::b);
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory.vector_a[k], k < 20 ? k % 3 != 0 : k % 3 == 0) << k;
        EXPECT_EQ(memory.vector_b[k], k < 6 ? k % 3 != 0 : k % 3 == 0) << k;
    }
}

TEST_F(VectorOpsTest, ZeroThenComplementFillsAFullVector) {
    init_parameters(params);
    zero_vector(memory, which_vector::a);
    complement_vector(params, memory, which_vector::a);
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(memory.vector_a[k], 1);
}

}  // namespace
