#include "threads/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads of this process.
std::set<std::string> thread_ids() {
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename());
    return ids;
}

// The scheduler states ("R" running, "S" sleeping, ...) of this process's threads that are
// not among `before`.
std::vector<char> new_thread_states(const std::set<std::string>& before) {
    std::vector<char> states;
    for (const std::string& id : thread_ids()) {
        if (before.count(id)) continue;
        std::ifstream stat("/proc/self/task/" + id + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ...: the command may hold blanks, so look after its ")".
        size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size())
            states.push_back(line[close + 2]);
    }
    return states;
}

// The signals thread `id` of this process blocks, from its SigBlk line.
uint64_t blocked_signals(const std::string& id) {
    std::ifstream status("/proc/self/task/" + id + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// Counts, into sums[g] of a (1, groups * group_lanes) batch, each time group g was summed.
void count_groups(const float*, const float*, int32_t, size_t, size_t first, size_t last,
                  float* sums) {
    for (size_t g = first; g < last; ++g) sums[g * group_lanes] += 1;
}

}  // namespace

TEST(WorkerPool, PartsCoverEveryGroupOnceWhateverTheThreads) {
    for (size_t groups : {1, 2, 3, 8, 31, 32, 2049})
        for (int threads : {1, 2, 3, 4, 8, 15}) {
            worker_pool pool;
            start_workers(pool, threads - 1);
            std::vector<float> sums(groups * group_lanes, 0);
            const int rounds = 20;
            for (int r = 0; r < rounds; ++r)
                pool_batch(pool, count_groups, nullptr, nullptr, 2, groups, sums.data());
            for (size_t g = 0; g < groups; ++g)
                ASSERT_EQ(sums[g * group_lanes], rounds)
                    << groups << " groups, " << threads << " threads, group " << g;
        }
}

TEST(WorkerPool, IdleWorkersSleepTakeNoSignalsAndStoppedOnesAreGone) {
    // A sanitizer may start a thread of its own with the first thread of the process.
    std::thread([] {}).join();
    const std::set<std::string> before = thread_ids();
    worker_pool pool;
    start_workers(pool, 3);
    std::vector<float> sums(8 * group_lanes, 0);
    pool_batch(pool, count_groups, nullptr, nullptr, 2, 8, sums.data());
    // Past the short spin every worker sleeps; allow a loaded machine (a full test run on
    // every core) up to five seconds to get them there.
    std::vector<char> states;
    for (int tries = 0; tries < 250; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        states = new_thread_states(before);
        if (std::count(states.begin(), states.end(), 'S') == 3) break;
    }
    EXPECT_EQ(states, std::vector<char>(3, 'S'));
    // Interrupts go to the training thread, which looks for them between records.
    const uint64_t interrupts = uint64_t{1} << (SIGINT - 1) | uint64_t{1} << (SIGTERM - 1);
    for (const std::string& id : thread_ids()) {
        if (!before.count(id)) {
            EXPECT_EQ(blocked_signals(id) & interrupts, interrupts) << id;
        }
    }
    stop_workers(pool);
    // A joined thread's entry in /proc can outlive the join for a moment, as the kernel
    // wakes the joiner before it releases the task.
    for (int tries = 0; tries < 250 && !new_thread_states(before).empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(new_thread_states(before).empty());
    // A stopped pool starts again.
    start_workers(pool, 1);
    pool_batch(pool, count_groups, nullptr, nullptr, 2, 8, sums.data());
    EXPECT_EQ(sums[7 * group_lanes], 2);
}

// The committees side by side run a long task a worker while the training thread goes on: each
// task here waits for all the others and for the caller, which only a worker of its own for each
// lets end, and batches handed out between rounds of tasks still give their sums.
TEST(WorkerPool, TasksRunTogetherEachOnAWorkerWhileTheCallerGoesOn) {
    for (int tasks : {1, 3}) {
        worker_pool pool;
        start_workers(pool, tasks + 1);  // one worker more than tasks: it takes none
        for (int round = 0; round < 3; ++round) {
            std::atomic<int> arrived{0};
            std::vector<int> ran(static_cast<size_t>(tasks), 0);
            const std::function<void(int)> task = [&](int k) {
                arrived.fetch_add(1);
                while (arrived.load() < tasks + 1) std::this_thread::yield();
                ran[size_t(k)] += 1;
            };
            pool_start_tasks(pool, tasks, &task);
            arrived.fetch_add(1);  // the caller, going on beside them
            pool_wait_tasks(pool);
            EXPECT_EQ(ran, std::vector<int>(static_cast<size_t>(tasks), 1)) << tasks << " tasks";
            // A batch between rounds: every lane summed once.
            std::vector<float> weights(2 * 2 * group_lanes, 1.0f), columns(batch_images, 1.0f),
                sums(batch_images * 2 * group_lanes, -1.0f);
            pool_batch(pool, fastest_kernels().batch, weights.data(), columns.data(), 2, 2,
                       sums.data());
            EXPECT_EQ(sums, std::vector<float>(sums.size(), 1.0f)) << tasks << " tasks";
        }
    }
}

// Task 0 on the caller, the others on the workers; with no worker all on the caller, in turn.
TEST(WorkerPool, RunTasksRunsEachOnceWithWorkersOrWithout) {
    for (int workers : {0, 1, 3}) {
        worker_pool pool;
        start_workers(pool, workers);
        const std::thread::id caller = std::this_thread::get_id();
        for (int tasks : {1, 2, 4}) {
            std::vector<int> ran(static_cast<size_t>(tasks), 0);
            std::atomic<bool> first_here{false};
            pool_run_tasks(pool, tasks, [&](int k) {
                ran[size_t(k)] += 1;
                if (k == 0) first_here = std::this_thread::get_id() == caller;
            });
            EXPECT_EQ(ran, std::vector<int>(static_cast<size_t>(tasks), 1))
                << tasks << " tasks on " << workers << " workers";
            EXPECT_TRUE(first_here) << tasks << " tasks on " << workers << " workers";
        }
    }
}

TEST(WorkerPool, ThreadsPayByTheWorkOfABatchUpToACapLeavingACoreFree) {
    struct {
        uint64_t work;
        unsigned cores;
        int want;
    } cases[] = {
        {0, 15, 1},
        {min_work_per_thread - 1, 15, 1},
        {2 * min_work_per_thread, 15, 2},
        {2 * min_work_per_thread + min_work_per_thread / 2, 15, 2},
        {2 * min_work_per_thread, 3, 2},
        {100 * min_work_per_thread, 15, max_paying_threads},
        {3 * min_work_per_thread, 15, 3},
        {100 * min_work_per_thread, 2, 1},
        {100 * min_work_per_thread, 1, 1},
        {100 * min_work_per_thread, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(threads_that_pay(c.work, c.cores), c.want) << c.work << " on " << c.cores;
}
