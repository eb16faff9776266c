/*
 * Tests what learning adds to xTy: the sign of each change, the block it is confined to, and the
 * wrap at 16 bits. The fixture uses 6 cells of A and 4 of B, so most of the matrix lies outside
 * the block and can show stray writes.
 */
#include "learning.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vector_ops.h"

namespace {

struct Learning : testing::Test {
    bam_parameters params_;
    bam_memory memory_;
    void SetUp() override {
        clear_memory(memory_);
        set_dimensions(params_, 3, 2, 2, 2);
    }
};

TEST_F(Learning, ClearPairAddsOneToTheBlockInUseOnly) {
    // Both vectors are clear, so each cell in use gains -1 * -1 = 1.
    learn_pattern(params_, memory_);
    for (int i = 0; i < max_cells; ++i)
        for (int j = 0; j < max_cells; ++j)
            ASSERT_EQ(memory_.xty[i][j], i < 6 && j < 4 ? 1 : 0) << i << "," << j;
}

TEST_F(Learning, AgreeingCellsGainOneDifferingCellsLoseOne) {
    memory_.vector_a[0] = 1;
    memory_.vector_a[4] = 5;  // any positive value counts as set
    memory_.vector_b[1] = 1;
    memory_.vector_b[6] = 1;  // beyond b_size: not part of the pattern
    learn_pattern(params_, memory_);
    const int16_t a[] = {1, -1, -1, -1, 1, -1};
    const int16_t b[] = {-1, 1, -1, -1};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(memory_.xty[i][j], a[i] * b[j]) << i << "," << j;
    EXPECT_EQ(memory_.vector_a[4], 5);  // vectors are left as they were
    EXPECT_EQ(memory_.xty[0][6], 0);
}

TEST_F(Learning, ComplementedPairAddsTheSameAndComplementOfBUnlearns) {
    memory_.vector_a[1] = memory_.vector_a[2] = 1;
    memory_.vector_b[3] = 1;
    learn_pattern(params_, memory_);
    // Holds the result of the first learning for the comparison, static because of its size.
    static bam_memory once;
    once = memory_;

    complement_vector(params_, memory_, which_vector::a);
    complement_vector(params_, memory_, which_vector::b);
    // Only the matrix is wiped; the complemented vectors stay, so the next call learns them alone.
    // Both signs flip and each product is unchanged.
    std::memset(memory_.xty, 0, sizeof memory_.xty);
    learn_pattern(params_, memory_);
    EXPECT_EQ(std::memcmp(memory_.xty, once.xty, sizeof once.xty), 0);

    complement_vector(params_, memory_, which_vector::a);  // now (A, complement of B)
    // Only B is still complemented, so each cell gains -a[i] * b[j] and cancels what the matrix
    // holds.
    learn_pattern(params_, memory_);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(memory_.xty[i][j], 0);
}

TEST_F(Learning, CellsWrapAroundAtSixteenBits) {
    // A[0] and B[0] are both clear, so this cell gets +1 and passes the upper bound, while its
    // neighbour passes the lower one.
    memory_.xty[0][0] = 32767;
    memory_.xty[0][1] = -32768;
    memory_.vector_b[1] = 1;  // A clear, B[1] set: cell (0,1) gets -1
    learn_pattern(params_, memory_);
    EXPECT_EQ(memory_.xty[0][0], -32768);
    EXPECT_EQ(memory_.xty[0][1], 32767);
}

}  // namespace
