/*
 * Tests the start values, the clearing of the whole storage and the limits on shapes.
 */
#include "bam.h"

#include <gtest/gtest.h>

TEST(BamState, StartsWithTwelveByTwelveSynchronousNoNoise) {
    bam_parameters params;
    // Two fields are moved off their defaults first, so that the checks show a reset and not just
    // the member initialisers.
    params.a_width = 3;
    params.noise_percent = 50;
    init_parameters(params);
    EXPECT_EQ(params.a_width, 12);
    EXPECT_EQ(params.a_height, 12);
    EXPECT_EQ(params.b_width, 12);
    EXPECT_EQ(params.b_height, 12);
    EXPECT_EQ(params.a_size, 144);
    EXPECT_EQ(params.b_size, 144);
    EXPECT_EQ(params.cells_per_iteration, 0);
    EXPECT_EQ(params.noise_percent, 0);
}

TEST(BamState, ClearMemoryZeroesCellsBeyondTheSizesInUse) {
    // Static because the matrix alone takes 144 * 144 * 2 = 41472 bytes, which is better kept off
    // the stack.
    static bam_memory memory;
    for (int k = 0; k < max_cells; ++k) {
        memory.vector_a[k] = memory.vector_b[k] = 1;
        memory.bipolar_a[k] = memory.bipolar_b[k] = -1;
        // The last column stands for the matrix: it is the end of each row and lies furthest from
        // the start.
        memory.xty[k][max_cells - 1] = 7;
    }
    clear_memory(memory);
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory.vector_a[k], 0);
        EXPECT_EQ(memory.vector_b[k], 0);
        EXPECT_EQ(memory.bipolar_a[k], 0);
        EXPECT_EQ(memory.bipolar_b[k], 0);
        EXPECT_EQ(memory.xty[k][max_cells - 1], 0);
    }
}

TEST(BamState, ShapesFitOnlyWithinTheStorage) {
    // 9 x 16 meets both limits exactly. 13 x 12 is 156 cells and breaks the size limit, while 1 x
    // 17 breaks only the height limit.
    struct Case {
        int aw, ah, bw, bh;
        bool fits;
    } cases[] = {
        {12, 12, 12, 12, true},  {144, 1, 1, 1, true},   {9, 16, 1, 16, true},
        {13, 12, 12, 12, false}, {12, 12, 1, 17, false}, {0, 1, 1, 1, false},
        {1, 1, -1, 1, false},    {1, 0, 1, 1, false},    {32767, 32767, 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shapes_fit(c.aw, c.ah, c.bw, c.bh), c.fits)
            << c.aw << " " << c.ah << " " << c.bw << " " << c.bh;
}
