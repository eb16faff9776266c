#include "recall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "learning.h"

namespace {

struct RecallTest : testing::Test {
    bam_parameters params;
    bam_memory memory;
    bam_random rng;
    std::vector<std::vector<int16_t>> frames;  // B then A after each half-iteration
    redraw_callback redraw = [this] {
        const int16_t* cells = frames.size() % 2 == 0 ? memory.vector_b : memory.vector_a;
        frames.emplace_back(cells, cells + max_cells);
    };
    void SetUp() override {
        clear_memory(memory);
        init_parameters(params);
    }
};

TEST_F(RecallTest, SynchronousRunRecoversAStoredPairFromItsA) {
    int16_t a[max_cells] = {}, b[max_cells] = {};
    for (int k = 0; k < max_cells; ++k) {
        a[k] = k % 5 == 0;
        b[k] = k % 7 < 3;
    }
    std::memcpy(memory.vector_a, a, sizeof a);
    std::memcpy(memory.vector_b, b, sizeof b);
    learn_pattern(params, memory);
    std::memset(memory.vector_b, 0, sizeof memory.vector_b);

    run_network(params, memory, rng, redraw);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(std::memcmp(frames[0].data(), b, sizeof b), 0);  // B right after the first half
    EXPECT_EQ(std::memcmp(frames[1].data(), a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(memory.vector_a, a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(memory.vector_b, b, sizeof b), 0);
}

TEST_F(RecallTest, TiesKeepTheCellAsItIs) {
    for (int k = 0; k < max_cells; ++k) memory.vector_b[k] = memory.vector_a[k] = k % 2;
    run_synchronous(params, memory, redraw);  // xTy all 0: every net input is 0
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory.vector_a[k], k % 2);
        EXPECT_EQ(memory.vector_b[k], k % 2);
    }
    memory.xty[0][0] = 1;
    std::memset(memory.vector_a, 0, sizeof memory.vector_a);  // A clear: B keeps itself
    frames.clear();
    run_synchronous(params, memory, redraw);
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(frames[0][k], k % 2);
}

TEST_F(RecallTest, OnlySetCellsOfTheSourceContributeAndSumsWrap) {
    set_dimensions(params, 3, 1, 2, 1);
    memory.vector_a[0] = memory.vector_a[1] = memory.vector_a[2] = 1;
    for (int k = 0; k < 3; ++k) memory.xty[k][0] = 20000;  // 60000 wraps to -5536
    memory.xty[0][1] = -5;
    memory.xty[1][1] = 3;
    memory.xty[2][1] = 3;
    memory.vector_b[0] = 1;
    EXPECT_EQ(net_input_b(params, memory, 0), -5536);
    EXPECT_EQ(net_input_b(params, memory, 1), 1);
    memory.vector_a[2] = 0;
    EXPECT_EQ(net_input_b(params, memory, 1), -2);
    memory.vector_b[1] = 1;
    EXPECT_EQ(net_input_a(params, memory, 0), 20000 - 5);
}

// Whatever a drawn cell becomes here, it becomes 1: the index rule shows in which cells get set.
TEST_F(RecallTest, AsynchronousRunDrawsIndicesByTheRoundingRule) {
    set_dimensions(params, 1, 1, 3, 1);
    memory.vector_a[0] = 1;
    for (int j = 0; j < 3; ++j) memory.xty[0][j] = 1;
    params.cells_per_iteration = 1;
    rng.seconds_into_hour = [] { return 1234; };

    run_network(params, memory, rng, redraw);
    ASSERT_EQ(frames.size(), 20u);
    bam_random draws;
    draws.next = 1234;
    bool set[3] = {};
    int no_cell = 0;
    for (int half = 0; half < 20; ++half) {
        int size = half % 2 == 0 ? 3 : 1;
        int index = static_cast<int>(std::floor(next_random(draws) / 32767.0 * size + 0.5));
        if (half % 2 == 1) continue;  // A's single cell stays set
        if (index == 3)
            ++no_cell;
        else
            set[index] = true;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(frames[half][j], set[j]) << half << " " << j;
    }
    EXPECT_GT(no_cell, 0);  // this seed also draws the index that selects no cell
}

TEST_F(RecallTest, AsynchronousRunWithZeroMatrixChangesNothing) {
    for (int k = 0; k < max_cells; ++k) memory.vector_a[k] = memory.vector_b[k] = k % 3 == 1;
    params.cells_per_iteration = 200;  // may exceed the size
    run_network(params, memory, rng, redraw);
    EXPECT_EQ(frames.size(), 20u);
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory.vector_a[k], k % 3 == 1);
        EXPECT_EQ(memory.vector_b[k], k % 3 == 1);
    }
}

}  // namespace
