#include "learning.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vector_ops.h"

namespace {

struct LearningTest : testing::Test {
    bam_parameters params;
    bam_memory memory;
    void SetUp() override {
        clear_memory(memory);
        set_dimensions(params, 3, 2, 2, 2);
    }
};

TEST_F(LearningTest, ClearPairAddsOneToTheBlockInUseOnly) {
    learn_pattern(params, memory);
    for (int i = 0; i < max_cells; ++i)
        for (int j = 0; j < max_cells; ++j)
            ASSERT_EQ(memory.xty[i][j], i < 6 && j < 4 ? 1 : 0) << i << "," << j;
}

TEST_F(LearningTest, AgreeingCellsGainOneDifferingCellsLoseOne) {
    memory.vector_a[0] = 1;
    memory.vector_a[4] = 5;  // any positive value counts as set
    memory.vector_b[1] = 1;
    memory.vector_b[6] = 1;  // beyond b_size: not part of the pattern
    learn_pattern(params, memory);
    const int16_t a[] = {1, -1, -1, -1, 1, -1};
    const int16_t b[] = {-1, 1, -1, -1};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(memory.xty[i][j], a[i] * b[j]) << i << "," << j;
    EXPECT_EQ(memory.vector_a[4], 5);  // vectors are left as they were
    EXPECT_EQ(memory.xty[0][6], 0);
}

TEST_F(LearningTest, ComplementedPairAddsTheSameAndComplementOfBUnlearns) {
    memory.vector_a[1] = memory.vector_a[2] = 1;
    memory.vector_b[3] = 1;
    learn_pattern(params, memory);
    static bam_memory once;
    once = memory;

    complement_vector(params, memory, which_vector::a);
    complement_vector(params, memory, which_vector::b);
    std::memset(memory.xty, 0, sizeof memory.xty);
    learn_pattern(params, memory);
    EXPECT_EQ(std::memcmp(memory.xty, once.xty, sizeof once.xty), 0);

    complement_vector(params, memory, which_vector::a);  // now (A, complement of B)
    learn_pattern(params, memory);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(memory.xty[i][j], 0);
}

TEST_F(LearningTest, CellsWrapAroundAtSixteenBits) {
    memory.xty[0][0] = 32767;
    memory.xty[0][1] = -32768;
    memory.vector_b[1] = 1;  // A clear, B[1] set: cell (0,1) gets -1
    learn_pattern(params, memory);
    EXPECT_EQ(memory.xty[0][0], -32768);
    EXPECT_EQ(memory.xty[0][1], 32767);
}

}  // namespace
