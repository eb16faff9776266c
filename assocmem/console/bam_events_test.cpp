/*
 * Checks which events the Edit/Run screen and the main menu send out, and in what order, by
 * driving them with scripted keys instead of a terminal. The fixture's callbacks append a word to
 * told_, and those for the start and the half-iterations also record the energy at that moment.
 * Some tests call edit_run directly on the fixture's memory; the others go through run_program,
 * which resets memory and parameters first.
 */
#include "bam_events.h"

#include <gtest/gtest.h>

#include <fstream>

#include "bam_plot.h"
#include "edit_run.h"
#include "learning.h"
#include "main_menu.h"
#include "script_console.h"
#include "temp_dir.h"

namespace {

struct BamEvents : testing::Test {
    scripted_console screen_;
    bam_parameters params_;
    bam_memory memory_;
    bam_random rng_;
    std::vector<std::string> told_;
    std::vector<int64_t> energies_;
    // Filled by position, so the order must stay that of the fields in bam_events.
    bam_events events_{
        [this] { told_.push_back("started"), energies_.push_back(bam_energy(params_, memory_)); },
        [this] { told_.push_back("half"), energies_.push_back(bam_energy(params_, memory_)); },
        [this] { told_.push_back("ended"); },
        [this] { told_.push_back("loaded"); },
        [this] { told_.push_back("cleared"); },
    };
    void SetUp() override {
        // Tests that call edit_run directly never pass through run_program, so xTy has to be
        // emptied here.
        clear_memory(memory_);
        rng_.seconds_into_hour = [] { return 42; };
    }
    // The whole program over `keys`; its exit status, or -1 while it waits for a key.
    int run_all(const std::string& keys) {
        type(screen_.keys, keys);
        try {
            return run_program(screen_.con, params_, memory_, rng_, events_);
        } catch (const script_ended&) {
            return -1;
        }
    }
};

// Each half-iteration is told once its vector is set: a learned pair with B spoilt comes
// right, to the lowest energy, in the first.
TEST_F(BamEvents, ARunTellsItsStartEveryHalfIterationAndItsEnd) {
    memory_.vector_a[0] = memory_.vector_b[1] = 1;
    learn_pattern(params_, memory_);
    // Moves B's one set cell, so 2 of 144 cells disagree and each takes 2 off the match: 144 - 4 =
    // 140, the factor in the first energy.
    memory_.vector_b[1] = 0, memory_.vector_b[2] = 1;
    type(screen_.keys, "4\x1b");
    edit_run(screen_.con, params_, memory_, rng_, events_);
    EXPECT_EQ(told_,
              (std::vector<std::string>{"started", "half", "half", "half", "half", "ended"}));
    ASSERT_EQ(energies_.size(), 5u);
    EXPECT_EQ(energies_[0], -144 * 140);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(energies_[k], -144 * 144) << k;

    told_.clear();
    params_.cells_per_iteration = 5;  // ten iterations of random cells: 20 halves
    type(screen_.keys, "4\x1b");
    edit_run(screen_.con, params_, memory_, rng_, events_);
    // The 20 halves plus the start and the end.
    EXPECT_EQ(told_.size(), 22u);
    EXPECT_EQ(std::count(told_.begin(), told_.end(), "half"), 20);
}

TEST_F(BamEvents, OnlyAMatrixTakenIsToldAsLoaded) {
    temp_dir dir;
    std::string good = dir.path + "/good.bam", wide = dir.path + "/wide.bam";
    std::ofstream(good, std::ios::binary) << "1 1 1 1\r\n5";
    std::ofstream(wide, std::ios::binary) << "200 1 1 1\r\n5";
    // Refused, then a save: nothing told; then one taken.
    EXPECT_EQ(run_all("xxx3" + wide + "\r\r4" + dir.path + "/saved.bam\r3" + good + "\r6"), 0);
    EXPECT_EQ(told_, std::vector<std::string>{"loaded"});
    EXPECT_EQ(memory_.xty[0][0], 5);
}

TEST_F(BamEvents, TheMemoryClearedFromTheMenuIsTold) {
    temp_dir dir;
    std::string good = dir.path + "/good.bam";
    std::ofstream(good, std::ios::binary) << "1 1 1 1\r\n5";
    // After the load, 2 clears and 6 quits; the 5 from the file makes the final 0 a real change.
    EXPECT_EQ(run_all("xxx3" + good + "\r26"), 0);
    EXPECT_EQ(told_, (std::vector<std::string>{"loaded", "cleared"}));
    EXPECT_EQ(memory_.xty[0][0], 0);
}

}  // namespace
