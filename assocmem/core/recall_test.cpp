#include "recall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "learning.h"

namespace {

struct Recall : testing::Test {
    bam_parameters params_;
    bam_memory memory_;
    bam_random rng_;
    std::vector<std::vector<int16_t>> frames_;  // B then A after each half-iteration
    redraw_callback redraw_ = [this] {
        const int16_t* cells = frames_.size() % 2 == 0 ? memory_.vector_b : memory_.vector_a;
        frames_.emplace_back(cells, cells + max_cells);
    };
    void SetUp() override {
        clear_memory(memory_);
        init_parameters(params_);
    }
};

TEST_F(Recall, SynchronousRunRecoversAStoredPairFromItsA) {
    int16_t a[max_cells] = {}, b[max_cells] = {};
    for (int k = 0; k < max_cells; ++k) {
        a[k] = k % 5 == 0;
        b[k] = k % 7 < 3;
    }
    std::memcpy(memory_.vector_a, a, sizeof a);
    std::memcpy(memory_.vector_b, b, sizeof b);
    learn_pattern(params_, memory_);
    std::memset(memory_.vector_b, 0, sizeof memory_.vector_b);

    run_network(params_, memory_, rng_, redraw_);
    ASSERT_EQ(frames_.size(), 4u);
    EXPECT_EQ(std::memcmp(frames_[0].data(), b, sizeof b), 0);  // B right after the first half
    EXPECT_EQ(std::memcmp(frames_[1].data(), a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(memory_.vector_a, a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(memory_.vector_b, b, sizeof b), 0);
}

TEST_F(Recall, TiesKeepTheCellAsItIs) {
    for (int k = 0; k < max_cells; ++k) memory_.vector_b[k] = memory_.vector_a[k] = k % 2;
    run_synchronous(params_, memory_, redraw_);  // xTy all 0: every net input is 0
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory_.vector_a[k], k % 2);
        EXPECT_EQ(memory_.vector_b[k], k % 2);
    }
    memory_.xty[0][0] = 1;
    std::memset(memory_.vector_a, 0, sizeof memory_.vector_a);  // A clear: B keeps itself
    frames_.clear();
    run_synchronous(params_, memory_, redraw_);
    for (int k = 0; k < max_cells; ++k) EXPECT_EQ(frames_[0][k], k % 2);
}

TEST_F(Recall, OnlySetCellsOfTheSourceContributeAndSumsWrap) {
    set_dimensions(params_, 3, 1, 2, 1);
    memory_.vector_a[0] = memory_.vector_a[1] = memory_.vector_a[2] = 1;
    for (int k = 0; k < 3; ++k) memory_.xty[k][0] = 20000;  // 60000 wraps to -5536
    memory_.xty[0][1] = -5;
    memory_.xty[1][1] = 3;
    memory_.xty[2][1] = 3;
    memory_.vector_b[0] = 1;
    EXPECT_EQ(net_input_b(params_, memory_, 0), -5536);
    EXPECT_EQ(net_input_b(params_, memory_, 1), 1);
    memory_.vector_a[2] = 0;
    EXPECT_EQ(net_input_b(params_, memory_, 1), -2);
    memory_.vector_b[1] = 1;
    EXPECT_EQ(net_input_a(params_, memory_, 0), 20000 - 5);
}

// Whatever a drawn cell becomes here, it becomes 1: the index rule shows in which cells get set.
TEST_F(Recall, AsynchronousRunDrawsIndicesByTheRoundingRule) {
    set_dimensions(params_, 1, 1, 3, 1);
    memory_.vector_a[0] = 1;
    for (int j = 0; j < 3; ++j) memory_.xty[0][j] = 1;
    params_.cells_per_iteration = 1;
    rng_.seconds_into_hour = [] { return 1234; };

    run_network(params_, memory_, rng_, redraw_);
    ASSERT_EQ(frames_.size(), 20u);
    // B's draws from seed 1234, worked out by hand: r = 3558, 1307, 23832, 26039, 12983,
    // 5389, 4357, 2889, 28840, 7218 give floor(r / 32767 * 3 + 0.5) below (A's draws
    // come between them).
    const int drawn_b[10] = {0, 0, 2, 2, 1, 0, 0, 0, 3, 1};
    bool set[3] = {};
    int no_cell = 0;
    for (int half = 0; half < 20; half += 2) {
        int index = drawn_b[half / 2];
        if (index == 3)
            ++no_cell;
        else
            set[index] = true;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(frames_[half][j], set[j]) << half << " " << j;
    }
    EXPECT_GT(no_cell, 0);  // this seed also draws the index that selects no cell
}

TEST_F(Recall, AsynchronousRunWithZeroMatrixChangesNothing) {
    for (int k = 0; k < max_cells; ++k) memory_.vector_a[k] = memory_.vector_b[k] = k % 3 == 1;
    params_.cells_per_iteration = 200;  // may exceed the size
    run_network(params_, memory_, rng_, redraw_);
    EXPECT_EQ(frames_.size(), 20u);
    for (int k = 0; k < max_cells; ++k) {
        EXPECT_EQ(memory_.vector_a[k], k % 3 == 1);
        EXPECT_EQ(memory_.vector_b[k], k % 3 == 1);
    }
}

}  // namespace
