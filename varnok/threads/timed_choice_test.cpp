#include "threads/timed_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "threads/worker_pool.h"

// The turns alternate from way 0, each adding to its own way's time, and once all are timed the
// way kept is 0 only when it took strictly less: a tie keeps way 1 (the workers' trial keeps
// the training thread alone, the committees' the usual way).
TEST(TimedChoice, AlternatesItsTurnsThenKeepsTheFasterWay) {
    struct {
        int turns;
        std::vector<double> seconds;  // of each turn in order
        int kept;
    } cases[] = {
        {2, {1, 2}, 0},
        {2, {2, 1}, 1},
        {2, {1, 1}, 1},
        {8, {1, 9, 1, 9, 1, 9, 1, 9}, 0},
        {8, {5, 1, 0, 1, 0, 1, 0, 1}, 1},  // way 0's turns summed: 5 against 4
    };
    for (const auto& c : cases) {
        timed_choice choice{c.turns};
        for (size_t turn = 0; turn < c.seconds.size(); ++turn) {
            ASSERT_FALSE(choice.decided()) << c.turns << " turns, turn " << turn;
            EXPECT_EQ(choice.way(), int(turn % 2)) << c.turns << " turns, turn " << turn;
            choice.note(c.seconds[turn]);
        }
        EXPECT_TRUE(choice.decided());
        EXPECT_EQ(choice.way(), c.kept) << c.turns << " turns";
    }
}

TEST(TimedChoice, ThreadsAskedForStandWhateverTheWork) {
    EXPECT_EQ(threads_for(3, 0), 3);
    EXPECT_EQ(threads_for(1, ~uint64_t{0}), 1);
    EXPECT_EQ(threads_for(0, 0), 1);  // too little work for a second thread
    EXPECT_EQ(threads_for(0, ~uint64_t{0}), threads_that_pay(~uint64_t{0}, usable_cores()));
}
