#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "kernels/tlu_sums.h"

/// How long a thread waits on a spin for another's word before it sleeps.
constexpr auto spin_time = std::chrono::microseconds(200);

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

/// Waits until `value` no longer holds `old`, on a spin for `spin` (spin_time by default), then
/// asleep; returns the new value.
template <typename T>
T wait_for_change(const std::atomic<T>& value, T old,
                  std::chrono::steady_clock::duration spin = spin_time) {
    auto start = std::chrono::steady_clock::now();
    for (int spins = 0;; ++spins) {
        T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        spin_pause();
        if (spins % 64 == 63 && std::chrono::steady_clock::now() - start > spin) break;
    }
    for (;;) {
        value.wait(old, std::memory_order_acquire);
        T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
    }
}

/// While it stands, threads started inherit a mask that blocks every signal: an interrupt
/// reaches the training thread, which looks for it between records.
struct signals_blocked {
    sigset_t before;
    signals_blocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
    }
    ~signals_blocked() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    signals_blocked(const signals_blocked&) = delete;
    signals_blocked& operator=(const signals_blocked&) = delete;
};

/// Threads that form a batch's sums with the training thread. The batch's TLU groups come in
/// parts that each thread takes in turn until none is left, the training thread too, so a
/// worker the system has not run yet holds nothing up. Between batches a worker waits on a
/// spin for a short while (a wake-up from sleep costs more than most batches), then sleeps
/// until the next batch or the end: it never spins while training waits for its input or
/// after it has ended.
struct worker_pool {
    worker_pool() = default;
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;
    ~worker_pool();

    std::vector<std::thread> threads;
    std::atomic<uint32_t> generation{0};  ///< counts the batches handed out
    /// The current batch's generation (high 32 bits), its parts (16 bits) and the part the
    /// next thread takes (low 16 bits): a thread late for a batch claims nothing of the next.
    std::atomic<uint64_t> claim{0};
    std::atomic<uint32_t> parts_done{0};  ///< parts of the current batch finished
    std::atomic<bool> stopping{false};
    // The current batch, written before `claim` names it.
    tlu_batch_kernel kernel = nullptr;
    tlu_list_kernel listed = nullptr;  ///< with `list`, for the listed groups alone
    const uint32_t* list = nullptr;
    size_t list_count = 0;
    const float* weights = nullptr;
    const float* columns = nullptr;
    int32_t element_count = 0;
    size_t groups = 0;
    float* sums = nullptr;
    const std::function<void(int)>* task = nullptr;  ///< the tasks of pool_start_tasks, or null
    uint32_t task_parts = 0;                         ///< and how many there are
};

/// Starts `count` workers (none for 0); the training thread makes one more part.
void start_workers(worker_pool& pool, int count);

/// Ends and joins every worker; the pool can be started again.
void stop_workers(worker_pool& pool);

/// The batch kernel's sums of all groups, formed in contiguous parts by the workers and the
/// calling thread: the same bits as one call over all groups.
void pool_batch(worker_pool& pool, tlu_batch_kernel kernel, const float* weights,
                const float* columns, int32_t element_count, size_t groups, float* sums);

/// The same for the groups list[0 .. count) alone, with the list kernel; the parts are parts of
/// the list.
void pool_listed(worker_pool& pool, tlu_list_kernel kernel, const float* weights,
                 const float* columns, int32_t element_count, size_t groups, const uint32_t* list,
                 size_t count, float* sums);

/// Hands task(0) .. task(parts - 1) to the workers, each to the first worker free to take it, and
/// returns at once: the calling thread goes on with work of its own. A task may run as long as
/// it likes, but one that waits for another may wait for ever unless there are as many workers
/// as tasks. `task` must stand until pool_wait_tasks returns.
void pool_start_tasks(worker_pool& pool, int parts, const std::function<void(int)>* task);

/// Waits until every task of pool_start_tasks has ended.
void pool_wait_tasks(worker_pool& pool);

/// Runs task(0) on the calling thread and task(1) .. task(tasks - 1) on the pool's workers,
/// returning when all have ended; all of them here, one after another, when the pool has no
/// worker (none could start).
void pool_run_tasks(worker_pool& pool, int tasks, const std::function<void(int)>& task);

/// Parts a batch of `groups` is cut into for `threads` threads: a few per thread, so that one
/// late thread delays little, and no part smaller than two groups.
uint32_t part_count(size_t groups, size_t threads);

/// Part `part` of `parts`: groups [first, last) of `groups`.
inline void part_groups(size_t groups, size_t part, size_t parts, size_t* first, size_t* last) {
    *first = groups * part / parts;
    *last = groups * (part + 1) / parts;
}

/// Cores this process may run on.
unsigned usable_cores();

/// Threads worth using for a batch of `work` multiply-adds on a machine of `cores` cores: one
/// per `min_work_per_thread` of them, at most max_paying_threads and one fewer than the cores
/// (at least 1).
int threads_that_pay(uint64_t work, unsigned cores);

/// Threads worth using: `asked` (from --threads) when not 0, else as many as pay for `work`
/// multiply-adds (see threads_that_pay) on the cores this process may run on.
int threads_for(int asked, uint64_t work);

/// Threads worth using for `tasks` tasks side by side of `work` multiply-adds each on a machine
/// of `cores` cores: one a task, once a task is worth handing to a thread (min_work_per_thread),
/// at most one fewer than the cores (at least 1).
int threads_for_tasks(uint64_t work, uint64_t tasks, unsigned cores);

/// The same with `asked` (from --threads) standing when not 0, on the cores this process may run
/// on.
int threads_for_tasks(int asked, uint64_t work, uint64_t tasks);

/// Below this many multiply-adds per thread and batch, handing a part to a worker costs more
/// than it saves: measured on a 15-core AMD EPYC with AVX-512 (a batch of 0.2 M ran slower on
/// two threads, 0.8 M faster).
constexpr uint64_t min_work_per_thread = 400'000;

/// More threads than this paid nothing more for any model measured there.
constexpr int max_paying_threads = 4;
