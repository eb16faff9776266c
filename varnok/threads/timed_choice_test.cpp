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

// Tasks side by side take a thread each while a task is worth one, at most one fewer than the
// cores: no thread for a second task too small to pay, and one thread on one core.
TEST(TimedChoice, TasksSideBySideTakeAThreadEachUpToOneFewerThanTheCores) {
    const struct {
        uint64_t work, tasks;
        unsigned cores;
        int threads;
    } cases[] = {
        {min_work_per_thread, 15, 15, 14}, {min_work_per_thread, 15, 16, 15},
        {min_work_per_thread, 4, 15, 4},   {min_work_per_thread - 1, 15, 15, 1},
        {~uint64_t{0}, 15, 1, 1},          {~uint64_t{0}, 15, 2, 1},
        {~uint64_t{0}, 0, 8, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(threads_for_tasks(c.work, c.tasks, c.cores), c.threads)
            << c.work << " work, " << c.tasks << " tasks, " << c.cores << " cores";
    EXPECT_EQ(threads_for_tasks(3, 0, 15), 3);  // asked for: stands whatever the work
}
