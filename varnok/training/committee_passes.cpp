#include "training/committee_passes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>

#include "threads/worker_pool.h"
#include "training/record_step.h"

namespace {

// Records a committee trains before the merge can take them: small enough that an interrupt
// ends the pass soon and the logs stay small, large enough that the hand-offs cost nothing.
constexpr uint32_t chunk_records = 256;
// Chunks a committee may be ahead of the merge, each with a log of its own.
constexpr uint32_t chunks_ahead = 4;
// Fewer records than this make a pass too short for the threads to pay: both ways would
// first form every sum anew, which the usual way's kept sums spare it (measured on files of
// 1000 records, where two and four threads ran slower than one).
constexpr size_t fewest_records = 16 * chunk_records;
// Set in `allowed` once no more chunks will be allowed this pass.
constexpr uint32_t last_allowed = uint32_t{1} << 31;
// A committee's count of finished chunks once its thread has failed.
constexpr uint32_t failed_chunks = std::numeric_limits<uint32_t>::max();

// The end of chunk `chunk` of a pass of `records` records.
uint32_t chunk_end(uint32_t chunk, uint32_t records) {
    return std::min((chunk + 1) * chunk_records, records);
}

/// What one committee trained alone did over some records, for the merge to replay.
struct committee_log final : training_events {
    struct correction {
        int tlu;  ///< within the committee
        float coefficient;
        uint32_t maxima_end;  ///< end of its new largest magnitudes in `maxima`
    };
    uint32_t record = 0;               ///< the pass's index of the record being trained
    std::vector<uint32_t> missed_at;   ///< the records it answered wrong, in order
    std::vector<uint32_t> missed_end;  ///< the end of each one's corrections
    std::vector<correction> corrections;
    /// Each magnitude of its own weights larger than all before it, from the model's largest at
    /// the pass's start on: those also larger than the model's largest when met, in record and
    /// committee order, are the model's new maxima.
    std::vector<float> maxima;

    void new_maximum(float x) override { maxima.push_back(x); }
    void corrected(int, int tlu, float coefficient) override {
        corrections.push_back({tlu, coefficient, uint32_t(maxima.size())});
    }
    void missed(const std::vector<int16_t>&, const std::vector<int16_t>&) override {
        missed_at.push_back(record);
        missed_end.push_back(uint32_t(corrections.size()));
    }
    void clear() {
        missed_at.clear();
        missed_end.clear();
        corrections.clear();
        maxima.clear();
    }
};

}  // namespace

/// One committee trained alone: a model of that committee only, with its own batch and kept
/// sums, and the logs of the chunks the merge has not taken yet.
struct committee_lane {
    committee_lane(const run_settings& run, pattern_reader& reader, bool wants_maxima)
        : settings(run), t(settings, model, reader, state, nullptr) {
        settings.work_limit = 0;  // counted, and checked beforehand, by the merge
        for (committee_log& log : logs) log.wants_maxima = wants_maxima;
        t.events = &logs[0];
    }
    run_settings settings;
    committee_model model;
    training_state state;  ///< counts of its own, which the merge does not read
    trainer t;
    committee_log logs[chunks_ahead];
    bool corrected = false;             ///< some correction in this pass
    bool done = false;                  ///< a whole pass with no correction: it never changes again
    std::atomic<uint32_t> finished{0};  ///< chunks of this pass it has trained
};

struct committee_lanes {
    std::vector<std::unique_ptr<committee_lane>> lanes;  ///< committee i's at i
    int64_t synced = -1;  ///< the passes counted when the lanes' weights were the model's
    uint64_t clears = 0;  ///< the cache's count of clears `done` was found with
    std::atomic<uint32_t> allowed{0};  ///< chunks the lanes may train, with last_allowed
    std::atomic<bool> failed{false};
    std::exception_ptr failure;  ///< the first thread's that failed
    int trial = 0;               ///< passes timed: committee by committee, then the usual way
    double seconds[2] = {};      ///< a record of each
    bool pays = true;            ///< once both are timed: committee by committee was faster
};

namespace {
committee_lanes* lanes_of(trainer& t);
}

int lane_threads(trainer& t) {
    const committee_model& m = t.model;
    const record_cache& cache = t.reader.cache;
    const run_settings& s = t.settings;
    if (plain_way(m) || m.committee_count < 2 || s.start_over) return 0;
    if (!cache.valid || !cache.complete || cache.codes.empty()) return 0;
    if (s.time_committee_passes && cache.codes.size() < fewest_records) return 0;
    if (cache.codes.size() > (size_t{1} << 30)) return 0;  // counted in 32 bits
    // By default as many as pay for batches of any size: a pass of this many records pays for
    // the threads whatever its batches, and the timed start sees to the rest.
    const int threads =
        s.threads > 0 ? s.threads
                      : threads_that_pay(std::numeric_limits<uint64_t>::max(), usable_cores());
    // One thread alone pays nothing, but a harness may ask for it: the page's way, where no
    // thread can start.
    if (threads < (s.time_committee_passes ? 2 : 1)) return 0;
    if (s.work_limit > 0) {
        // Only a pass that cannot reach the limit, whatever it corrects, is merged afterwards.
        const double element_count = m.element_count,
                     per_record =
                         double(m.groups) * group_lanes * element_count +
                         double(m.committee_count) * (m.tlus_per_committee / 2 + 1) * element_count;
        if (double(t.state.work) + per_record * double(cache.codes.size()) > double(s.work_limit))
            return 0;
    }
    committee_lanes* made = lanes_of(t);
    if (!made) return 0;  // no room for the copies: the usual way needs none
    committee_lanes& lanes = *made;
    if (s.time_committee_passes && (lanes.trial == 1 || (lanes.trial == 2 && !lanes.pays))) {
        // Their kept sums go stale with the weights the usual way moves: their room is its.
        for (auto& lane : lanes.lanes) forget_kept_sums(lane->t.batch);
        return 0;
    }
    return std::min(threads, int{m.committee_count});
}

void note_pass_time(trainer& t, int threads, std::chrono::steady_clock::time_point started) {
    if (!t.lanes || t.lanes->trial >= 2 || t.state.pass_cut || t.reader.pattern_count == 0) return;
    committee_lanes& lanes = *t.lanes;
    // A pass the other way than the trial's turn (one that only the usual way makes exact) is
    // not counted.
    if ((threads > 0) != (lanes.trial == 0)) return;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    lanes.seconds[lanes.trial++] = took.count() / double(t.reader.pattern_count);
    if (lanes.trial == 2) lanes.pays = lanes.seconds[0] < lanes.seconds[1];
}

namespace {

// The committees' copies, made the first time; null when they cannot be had.
committee_lanes* lanes_of(trainer& t) {
    if (!t.lanes) {
        const committee_model& m = t.model;
        auto lanes = std::make_shared<committee_lanes>();
        for (int i = 0; i < m.committee_count; ++i) {
            auto lane = std::make_unique<committee_lane>(t.settings, t.reader, t.log.wants_maxima);
            committee_model& own = lane->model;
            own.committee_count = 1;
            own.row_count = m.row_count;
            own.column_count = m.column_count;
            own.kernels = m.kernels;
            if (!size_committees(own, m.tlus_per_committee, t.settings.memory_budget))
                return nullptr;
            size_response(own, &lane->t.response);
            lane->t.batch.kept.share = 1.0 / m.committee_count;
            lanes->lanes.push_back(std::move(lane));
        }
        t.lanes = std::move(lanes);
    }
    return t.lanes.get();
}

// Committee `i`'s weights between the model and its lane.
void copy_in(const committee_model& m, int i, committee_model& own) {
    for (int j = 0; j < m.tlus_per_committee; ++j)
        for (int32_t k = 0; k < m.element_count; ++k)
            weight(own, size_t(j), k) = weight(m, tlu_index(m, i, j), k);
}

void copy_out(const committee_model& own, int i, committee_model& m) {
    for (int j = 0; j < m.tlus_per_committee; ++j)
        for (int32_t k = 0; k < m.element_count; ++k)
            weight(m, tlu_index(m, i, j), k) = weight(own, size_t(j), k);
}

// Committee `i`'s lane trains chunk `chunk` of the pass's `records` records, into its log.
void train_chunk(committee_lane& lane, int i, uint32_t chunk, uint32_t records) {
    trainer& t = lane.t;
    record_cache& cache = t.reader.cache;
    committee_log& log = lane.logs[chunk % chunks_ahead];
    t.events = &log;
    log.clear();
    for (uint32_t n = chunk * chunk_records; n < chunk_end(chunk, records); ++n) {
        const size_t r = taken_record(cache, n);
        t.record.image = cached_values(cache, r);
        t.record.norm = &cache.norms[r];
        t.record.code = code_bit(cache.codes[r], i);
        t.record.taken = size_t(n) + 1;
        log.record = n;
        train_record(t);
    }
    lane.corrected |= !log.corrections.empty();
}

// What the chunk's records did, replayed into the training log in record order, then
// committee order, as the whole model's pass reports and counts it.
void merge_chunk(trainer& t, committee_lanes& lanes, uint32_t chunk, uint32_t records) {
    committee_model& m = t.model;
    training_state& s = t.state;
    const record_cache& cache = t.reader.cache;
    committee_response& r = t.response;
    training_log& out = t.log;
    struct cursor {
        const committee_log* log = nullptr;  // null for a committee that is done
        size_t missed = 0, correction = 0, maximum = 0;
    };
    const int committees = m.committee_count;
    std::vector<cursor> at(static_cast<size_t>(committees));
    for (int i = 0; i < committees; ++i) {
        const committee_lane& lane = *lanes.lanes[size_t(i)];
        if (!lane.done) at[size_t(i)].log = &lane.logs[chunk % chunks_ahead];
    }
    const int64_t record_work = int64_t(m.groups) * group_lanes * m.element_count;
    for (uint32_t n = chunk * chunk_records; n < chunk_end(chunk, records); ++n) {
        const int16_t code = cache.codes[taken_record(cache, n)];
        add_code(s.seen_codes, learned_code(code, committees));
        s.work += record_work;
        bool wrong = false;
        for (int i = 0; i < committees; ++i) {
            cursor& c = at[size_t(i)];
            const bool missed =
                c.log && c.missed < c.log->missed_at.size() && c.log->missed_at[c.missed] == n;
            r.desired_bits[size_t(i)] = code_bit(code, i);
            r.output_bits[size_t(i)] = missed ? 1 - code_bit(code, i) : code_bit(code, i);
            if (!missed) continue;
            wrong = true;
            s.misrecognitions += 1;
            for (const uint32_t last = c.log->missed_end[c.missed++]; c.correction < last;
                 ++c.correction) {
                const committee_log::correction& k = c.log->corrections[c.correction];
                s.adjustments += 1;
                s.work += m.element_count;
                for (; c.maximum < k.maxima_end; ++c.maximum)
                    out.new_maximum(c.log->maxima[c.maximum]);
                out.corrected(i, k.tlu, k.coefficient);
            }
        }
        s.pattern_wrong = wrong;
        if (!wrong) continue;
        s.missed += 1;
        out.missed(r.output_bits, r.desired_bits);
    }
}

// Lets the lanes train the chunks below `allowed` of the pass's `chunks`.
void allow_chunks(committee_lanes& lanes, uint32_t allowed, uint32_t chunks) {
    lanes.allowed.store(allowed | (allowed == chunks ? last_allowed : 0),
                        std::memory_order_release);
    lanes.allowed.notify_all();
}

// Stops the lanes' threads at the chunks allowed so far.
void allow_no_more(committee_lanes& lanes) {
    const uint32_t word = lanes.allowed.load(std::memory_order_relaxed);
    if (word & last_allowed) return;
    lanes.allowed.store(word | last_allowed, std::memory_order_release);
    lanes.allowed.notify_all();
}

// A thread's lanes, chunk after chunk, as far as the merge allows.
void train_lanes(committee_lanes& lanes, const std::vector<int>& mine, uint32_t records) {
    try {
        for (uint32_t chunk = 0;; ++chunk) {
            uint32_t word = lanes.allowed.load(std::memory_order_acquire);
            while ((word & ~last_allowed) <= chunk) {
                if (word & last_allowed) return;
                word = wait_for_change(lanes.allowed, word);
            }
            for (int i : mine) {
                committee_lane& lane = *lanes.lanes[size_t(i)];
                train_chunk(lane, i, chunk, records);
                lane.finished.store(chunk + 1, std::memory_order_release);
                lane.finished.notify_one();
            }
        }
    } catch (...) {
        if (!lanes.failed.exchange(true)) lanes.failure = std::current_exception();
        for (int i : mine) {
            lanes.lanes[size_t(i)]->finished.store(failed_chunks, std::memory_order_release);
            lanes.lanes[size_t(i)]->finished.notify_one();
        }
    }
}

// The lanes made ready for a pass of `records` records: their weights the model's when it
// moved the usual way since, every record's norm worked out; returns the committees still
// changing, whose lanes train.
std::vector<int> ready_lanes(trainer& t, committee_lanes& lanes, uint32_t records) {
    committee_model& m = t.model;
    record_cache& cache = t.reader.cache;
    if (lanes.clears != cache.clears) {
        lanes.clears = cache.clears;
        for (auto& lane : lanes.lanes) lane->done = false;
    }
    if (lanes.synced != t.state.pass_count) {
        // The model's weights moved the usual way since: the lanes start from them again.
        for (int i = 0; i < m.committee_count; ++i) {
            committee_lane& lane = *lanes.lanes[size_t(i)];
            copy_in(m, i, lane.model);
            forget_kept_sums(lane.t.batch);
        }
    }
    // The sums the model's own batch kept are stale once the lanes move the weights.
    forget_kept_sums(t.batch);
    // Each record's norm worked out now, so that no lane writes it.
    for (uint32_t r = 0; r < records; ++r)
        if (std::isnan(cache.norms[r]))
            cache.norms[r] =
                dot_product(cached_values(cache, r), cached_values(cache, r), m.element_count);
    std::vector<int> active;
    for (int i = 0; i < m.committee_count; ++i) {
        committee_lane& lane = *lanes.lanes[size_t(i)];
        if (lane.done) continue;
        active.push_back(i);
        fit_kept_sums(lane.t.batch, lane.model, cache);
        lane.model.maxel = m.maxel;
        lane.corrected = false;
        lane.finished.store(0, std::memory_order_relaxed);
        empty_batch(lane.t.batch);
    }
    lanes.failed.store(false, std::memory_order_relaxed);
    lanes.failure = nullptr;
    return active;
}

// The `active` lanes dealt to `threads` threads in turn, and every thread but the training
// thread started on its own; the training thread keeps its own (part 0), and those of a thread
// that cannot start too.
std::vector<std::thread> start_lane_threads(committee_lanes& lanes, const std::vector<int>& active,
                                            int threads, uint32_t records,
                                            std::vector<std::vector<int>>* dealt) {
    const int parts = std::max(1, std::min(threads, int(active.size())));
    dealt->assign(static_cast<size_t>(parts), {});
    for (size_t k = 0; k < active.size(); ++k) (*dealt)[k % size_t(parts)].push_back(active[k]);
    std::vector<int>& own = (*dealt)[0];
    std::vector<std::thread> started;
    signals_blocked blocked;
    for (int p = 1; p < parts; ++p) {
        try {
            started.emplace_back(train_lanes, std::ref(lanes), std::cref((*dealt)[size_t(p)]),
                                 records);
        } catch (const std::system_error&) {
            own.insert(own.end(), (*dealt)[size_t(p)].begin(), (*dealt)[size_t(p)].end());
        }
    }
    return started;
}

// Where the merge of a pass stands: chunks merged, and the end an interrupt may bring nearer.
struct merge_point {
    uint32_t merged = 0, end = 0, chunks = 0, records = 0;
};

// Merges, in order, every chunk all `active` lanes have trained; returns the first lane behind,
// or null when the pass's chunks are all merged.
const committee_lane* merge_trained(trainer& t, committee_lanes& lanes,
                                    const std::vector<int>& active, merge_point& at) {
    while (at.merged < at.end) {
        for (int i : active) {
            const committee_lane& lane = *lanes.lanes[size_t(i)];
            if (lane.finished.load(std::memory_order_acquire) <= at.merged) return &lane;
        }
        merge_chunk(t, lanes, at.merged, at.records);
        ++at.merged;
        if (at.merged < at.end && interrupt_cuts_pass(t)) {
            // The chunks already allowed may be under way: the pass ends after them.
            at.end = lanes.allowed.load(std::memory_order_relaxed) & ~last_allowed;
            allow_no_more(lanes);
        } else if (!(lanes.allowed.load(std::memory_order_relaxed) & last_allowed)) {
            allow_chunks(lanes, std::min(at.chunks, at.merged + chunks_ahead), at.chunks);
        }
    }
    return nullptr;
}

// The training thread's share of the pass: its own lanes' chunks, as far as allowed, and the
// merge of every chunk all lanes have trained, until the pass's end or a thread's failure.
void train_and_merge(trainer& t, committee_lanes& lanes, const std::vector<int>& own,
                     const std::vector<int>& active, merge_point& at) {
    while (at.merged < at.end && !lanes.failed.load(std::memory_order_acquire)) {
        bool trained = false;
        const uint32_t allowed = lanes.allowed.load(std::memory_order_relaxed) & ~last_allowed;
        for (int i : own) {
            committee_lane& lane = *lanes.lanes[size_t(i)];
            const uint32_t chunk = lane.finished.load(std::memory_order_relaxed);
            if (chunk >= allowed) continue;
            train_chunk(lane, i, chunk, at.records);
            lane.finished.store(chunk + 1, std::memory_order_release);
            trained = true;
        }
        const uint32_t merged_before = at.merged;
        const committee_lane* behind = merge_trained(t, lanes, active, at);
        // With nothing trained or merged, the lane behind is another thread's.
        if (at.merged < at.end && !trained && at.merged == merged_before && behind) {
            const uint32_t seen = behind->finished.load(std::memory_order_acquire);
            if (seen <= at.merged) wait_for_change(behind->finished, seen);
        }
    }
}

void make_pass_by_committee(trainer& t, int threads) {
    committee_lanes& lanes = *t.lanes;  // made by lane_threads
    committee_model& m = t.model;
    record_cache& cache = t.reader.cache;
    merge_point at;
    at.records = uint32_t(cache.codes.size());
    at.end = at.chunks = (at.records + chunk_records - 1) / chunk_records;
    const std::vector<int> active = ready_lanes(t, lanes, at.records);
    allow_chunks(lanes, std::min(at.chunks, chunks_ahead), at.chunks);
    std::vector<std::vector<int>> dealt;
    std::vector<std::thread> started =
        start_lane_threads(lanes, active, threads, at.records, &dealt);
    try {
        train_and_merge(t, lanes, dealt[0], active, at);
    } catch (...) {
        allow_no_more(lanes);
        for (std::thread& thread : started) thread.join();
        throw;
    }
    allow_no_more(lanes);
    for (std::thread& thread : started) thread.join();
    if (lanes.failed.load()) std::rethrow_exception(lanes.failure);
    // The pass as the usual way would leave it.
    cache.replayed = std::min(at.records, at.merged * chunk_records);
    t.reader.pattern_count = int64_t(cache.replayed);
    for (int i : active) {
        committee_lane& lane = *lanes.lanes[size_t(i)];
        if (lane.model.maxel > m.maxel) m.maxel = lane.model.maxel;
        if (lane.corrected) copy_out(lane.model, i, m);
        if (!lane.corrected && !t.state.pass_cut) lane.done = true;
    }
    lanes.synced = t.state.pass_count + 1;  // the pass end_pass is about to count
}

}  // namespace

const pass_way committee_pass{"committee by committee", make_pass_by_committee};
