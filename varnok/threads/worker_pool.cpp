#include "threads/worker_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <system_error>

namespace {

// Takes parts of batch `generation` until none is left (or another batch has begun).
void take_parts(worker_pool& pool, uint32_t generation) {
    uint64_t c = pool.claim.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t part = c & 0xFFFF, parts = (c >> 16) & 0xFFFF;
        if (c >> 32 != generation || part >= parts) return;
        if (!pool.claim.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
            continue;
        size_t first, last;
        if (pool.task) {
            (*pool.task)(int(part));
        } else if (pool.list) {
            part_groups(pool.list_count, part, parts, &first, &last);
            pool.listed(pool.weights, pool.columns, pool.element_count, pool.groups,
                        pool.list + first, last - first, pool.sums);
        } else {
            part_groups(pool.groups, part, parts, &first, &last);
            pool.kernel(pool.weights, pool.columns, pool.element_count, pool.groups, first, last,
                        pool.sums);
        }
        if (pool.parts_done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts)
            pool.parts_done.notify_one();
        c = pool.claim.load(std::memory_order_acquire);
    }
}

void work(worker_pool& pool) {
    uint32_t seen = 0;
    for (;;) {
        seen = wait_for_change(pool.generation, seen);
        if (pool.stopping.load(std::memory_order_acquire)) return;
        take_parts(pool, seen);
    }
}

}  // namespace

worker_pool::~worker_pool() {
    stop_workers(*this);
}

void start_workers(worker_pool& pool, int count) {
    stop_workers(pool);
    pool.stopping.store(false);
    pool.generation.store(0);
    signals_blocked blocked;
    for (int w = 0; w < count; ++w) {
        // Fewer threads than asked give the same sums: go on with those there are.
        try {
            pool.threads.emplace_back(work, std::ref(pool));
        } catch (const std::system_error&) {
            break;
        }
    }
}

void stop_workers(worker_pool& pool) {
    if (pool.threads.empty()) return;
    pool.stopping.store(true, std::memory_order_release);
    pool.generation.fetch_add(1, std::memory_order_release);
    pool.generation.notify_all();
    for (std::thread& t : pool.threads) t.join();
    pool.threads.clear();
}

namespace {

// Publishes `parts` parts of a new generation for the workers to claim; returns it.
uint32_t hand_out(worker_pool& pool, uint32_t parts) {
    const uint32_t generation = pool.generation.load(std::memory_order_relaxed) + 1;
    pool.parts_done.store(0, std::memory_order_relaxed);
    pool.claim.store(uint64_t{generation} << 32 | uint64_t{parts} << 16, std::memory_order_release);
    pool.generation.store(generation, std::memory_order_release);
    pool.generation.notify_all();
    return generation;
}

// Waits until `parts` parts of the current generation are done.
void wait_for_parts(worker_pool& pool, uint32_t parts) {
    for (uint32_t done = pool.parts_done.load(std::memory_order_acquire); done != parts;)
        done = wait_for_change(pool.parts_done, done);
}

// Hands out the batch described in `pool` in parts of `units` (groups, or entries of the list)
// and takes parts itself until all are done.
void run_parts(worker_pool& pool, const float* weights, const float* columns, int32_t element_count,
               size_t groups, float* sums, size_t units) {
    // Every part of the last batch is done, so no thread reads these now; a thread that
    // claims a part of this batch sees them through `claim`.
    pool.weights = weights;
    pool.columns = columns;
    pool.element_count = element_count;
    pool.groups = groups;
    pool.sums = sums;
    pool.task = nullptr;
    const uint32_t parts = part_count(units, pool.threads.size() + 1);
    take_parts(pool, hand_out(pool, parts));
    wait_for_parts(pool, parts);
}

}  // namespace

void pool_batch(worker_pool& pool, tlu_batch_kernel kernel, const float* weights,
                const float* columns, int32_t element_count, size_t groups, float* sums) {
    if (pool.threads.empty()) {
        kernel(weights, columns, element_count, groups, 0, groups, sums);
        return;
    }
    pool.kernel = kernel;
    pool.list = nullptr;
    run_parts(pool, weights, columns, element_count, groups, sums, groups);
}

void pool_listed(worker_pool& pool, tlu_list_kernel kernel, const float* weights,
                 const float* columns, int32_t element_count, size_t groups, const uint32_t* list,
                 size_t count, float* sums) {
    if (count == 0) return;
    if (pool.threads.empty()) {
        kernel(weights, columns, element_count, groups, list, count, sums);
        return;
    }
    pool.listed = kernel;
    pool.list = list;
    pool.list_count = count;
    run_parts(pool, weights, columns, element_count, groups, sums, count);
}

void pool_start_tasks(worker_pool& pool, int parts, const std::function<void(int)>* task) {
    pool.task = task;
    pool.task_parts = uint32_t(parts);
    hand_out(pool, uint32_t(parts));
}

void pool_wait_tasks(worker_pool& pool) {
    wait_for_parts(pool, pool.task_parts);
    pool.task = nullptr;
}

void pool_run_tasks(worker_pool& pool, int tasks, const std::function<void(int)>& task) {
    if (tasks <= 1 || pool.threads.empty()) {
        for (int i = 0; i < tasks; ++i) task(i);
        return;
    }
    const std::function<void(int)> others = [&task](int i) { task(i + 1); };
    pool_start_tasks(pool, tasks - 1, &others);
    task(0);
    pool_wait_tasks(pool);
}

uint32_t part_count(size_t groups, size_t threads) {
    size_t parts = std::min({groups / 2, threads * 4, size_t{0xFFFF}});
    return static_cast<uint32_t>(std::max<size_t>(parts, 1));
}

unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

int threads_that_pay(uint64_t work, unsigned cores) {
    // One core is left to the rest of the system: a worker the system holds back holds up
    // every batch it has a part of (on two cores, two threads ran slower than one).
    const uint64_t most = std::min<uint64_t>(cores > 1 ? cores - 1 : 1, max_paying_threads);
    return static_cast<int>(std::clamp<uint64_t>(work / min_work_per_thread, 1, most));
}

int threads_for(int asked, uint64_t work) {
    return asked > 0 ? asked : threads_that_pay(work, usable_cores());
}

int threads_for_tasks(uint64_t work, uint64_t tasks, unsigned cores) {
    if (work < min_work_per_thread) return 1;
    const uint64_t most = cores > 1 ? cores - 1 : 1;
    return static_cast<int>(std::clamp<uint64_t>(tasks, 1, most));
}

int threads_for_tasks(int asked, uint64_t work, uint64_t tasks) {
    return asked > 0 ? asked : threads_for_tasks(work, tasks, usable_cores());
}
