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

// With xTy all 1 and a cell of A set, whatever cell a draw picks becomes 1, so
// each frame shows which cell the program drew. At 144 cells a side this seed
// lands every draw on a fresh cell (and draws 144 once, which selects no cell),
// and 14 of its 20 draws round up: cutting the 0.5 moves those cells.
TEST_F(Recall, AsynchronousRunDrawsIndicesByTheRoundingRule) {
    for (auto& row : memory_.xty)
        for (auto& cell : row) cell = 1;
    ASSERT_EQ(params_.a_size, max_cells);
    ASSERT_EQ(params_.b_size, max_cells);
    memory_.vector_a[0] = 1;
    std::vector<int16_t> before_a(memory_.vector_a, memory_.vector_a + max_cells);
    std::vector<int16_t> before_b(memory_.vector_b, memory_.vector_b + max_cells);
    params_.cells_per_iteration = 1;
    rng_.seconds_into_hour = [] { return 1234; };

    run_network(params_, memory_, rng_, redraw_);
    ASSERT_EQ(frames_.size(), 20u);
    // The draws from seed 1234, worked out by hand: r = 3558, 1960, 1307, 12725, 23832,
    // 32319, 26039, 18587, 12983, 14234, 5389, 28779, 4357, 32678, 2889, 1199, 28840,
    // 21102, 7218, 7439 give floor(r / 32767 * 144 + 0.5), B's and A's in turn.
    const int drawn[20] = {16, 9,   6,  56,  105, 142, 114, 82, 57, 63,
                           24, 126, 19, 144, 13,  5,   127, 93, 32, 33};
    for (int half = 0; half < 20; ++half) {
        std::vector<int16_t>& before = half % 2 == 0 ? before_b : before_a;
        std::vector<int> changed;
        for (int k = 0; k < max_cells; ++k)
            if (frames_[half][k] != before[k]) changed.push_back(k);
        std::vector<int> expected;
        if (drawn[half] < max_cells) expected.push_back(drawn[half]);
        EXPECT_EQ(changed, expected) << "half-iteration " << half;
        before = frames_[half];
    }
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
