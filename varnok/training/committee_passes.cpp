#include "training/committee_passes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <functional>

#include "io/records_in_pieces.h"
#include "threads/timed_choice.h"
#include "threads/worker_pool.h"
#include "training/record_step.h"

namespace {

// Records a committee trains before the merge can take them: small enough that an interrupt
// ends the pass soon and the logs stay small, large enough that the hand-offs cost nothing.
constexpr uint32_t stretch_records = 256;
static_assert(stretch_records % 64 == 0, "a stretch's marks are whole words");
// Stretches a committee may be ahead of the merge, each with a log of its own.
constexpr uint32_t stretches_ahead = 4;
// Fewer records than this make a pass too short for the threads to pay: both ways would
// first form every sum anew, which the usual way's kept sums spare it (measured on files of
// 1000 records, where two and four threads ran slower than one).
constexpr size_t fewest_records = 16 * stretch_records;
// How long a thread out of work waits on a spin before it sleeps: a wake-up costs more than a
// short wait, a long spin more CPU time than it saves.
constexpr auto short_spin = std::chrono::microseconds(30);
// Set in `allowed` once no more stretches will be allowed this pass.
constexpr uint32_t last_allowed = uint32_t{1} << 31;

// The end of stretch `stretch` of a pass of `records` records.
uint32_t stretch_end(uint32_t stretch, uint32_t records) {
    return std::min((stretch + 1) * stretch_records, records);
}

/// What a few committees trained apart from the rest did over some records, committee by
/// committee, for the merge to replay.
struct committee_log final : training_events {
    struct correction {
        int tlu;  ///< within the committee
        float coefficient;
        uint32_t maxima_end;  ///< end of its new largest magnitudes in `maxima`
        uint32_t record;      ///< the pass's index of the record that made it
    };
    /// One committee's part.
    struct part {
        std::vector<uint32_t> missed_at;  ///< the records it answered wrong, in order
        std::vector<correction> corrections;
        /// Each magnitude of the committees' weights larger than all before it, from the
        /// model's largest at the pass's start on, met at this committee's corrections: those
        /// also larger than the model's largest when met, in record and committee order, are
        /// the model's new maxima (one the committees before it had passed never is).
        std::vector<float> maxima;
    };
    uint32_t record = 0;      ///< the pass's index of the record being trained
    std::vector<part> parts;  ///< committee k of the copy's at k
    std::vector<float> met;   ///< new maxima of the correction about to be told

    void new_maximum(float x) override { met.push_back(x); }
    void corrected(int committee, int tlu, float coefficient) override {
        part& p = parts[size_t(committee)];
        p.maxima.insert(p.maxima.end(), met.begin(), met.end());
        met.clear();
        p.corrections.push_back({tlu, coefficient, uint32_t(p.maxima.size()), record});
    }
    void missed(const std::vector<int16_t>& output, const std::vector<int16_t>& desired) override {
        for (size_t k = 0; k < parts.size(); ++k) {
            if (output[k] == desired[k]) continue;
            parts[k].missed_at.push_back(record);
        }
    }
    void clear() {
        for (part& p : parts) {
            p.missed_at.clear();
            p.corrections.clear();
            p.maxima.clear();
        }
        met.clear();
    }
    bool any_correction() const {
        for (const part& p : parts)
            if (!p.corrections.empty()) return true;
        return false;
    }
};

}  // namespace

/// Committees [first, first + count) trained apart from the rest: a model of those committees
/// only, with its own batch and kept sums, and the logs of the stretches the merge has not
/// taken yet.
struct committee_copy {
    committee_copy(const run_settings& run, pattern_reader& reader, bool wants_maxima, int first,
                   int count)
        : settings(run), t(settings, model, reader, state, nullptr), first(first), count(count) {
        settings.work_limit = 0;  // counted, and checked beforehand, by the merge
        for (committee_log& log : logs) {
            log.wants_maxima = wants_maxima;
            log.parts.resize(size_t(count));
        }
        t.events = &logs[0];
    }
    run_settings settings;
    committee_model model;
    training_state state;  ///< counts of its own, which the merge does not read
    trainer t;
    int first, count;
    committee_log logs[stretches_ahead];
    bool corrected = false;             ///< some correction in this pass
    bool done = false;                  ///< a whole pass with no correction: it never changes again
    std::atomic<uint32_t> finished{0};  ///< stretches of this pass it has trained
    std::atomic<bool> busy{false};      ///< a thread trains it now
};

struct committee_copies {
    std::vector<std::unique_ptr<committee_copy>> copies;  ///< in the committees' order
    std::vector<int> copy_of;                             ///< committee i's copy at i
    int64_t synced = -1;  ///< the passes counted when the copies' weights were the model's
    uint64_t cache_generation = 0;     ///< the cache's generation `done` was found with
    std::vector<int> active;           ///< the copies that train this pass
    std::atomic<uint32_t> allowed{0};  ///< stretches the copies may train, with last_allowed
    /// Copies that trained a stretch, over the pass, by the stretch's place among those allowed.
    std::atomic<uint32_t> trained[stretches_ahead];
    std::atomic<uint32_t> ready{0};  ///< counts tell_merge's calls, for the training thread
    std::atomic<bool> failed{false};
    std::exception_ptr failure;  ///< the first thread's that failed
    /// A pass of each timed, a record's seconds: committee by committee (way 0), then the usual
    /// way (1).
    timed_choice choice;
    /// The threads the copies train on beside the training thread, kept from pass to pass; last,
    /// so that they stop before the copies go.
    worker_pool pool;
    std::function<void(int)> task;  ///< a worker's part of the pass
};

namespace {
committee_copies* copies_of(trainer& t, int threads);

// Threads the committees side by side may use, before the file is looked at.
int threads_for_committees(const trainer& t) {
    const committee_model& m = t.model;
    const run_settings& s = t.settings;
    if (plain_way(m) || m.committee_count < 2 || s.start_over) return 0;
    // By default one a committee while a committee's stretch is worth a thread, up to one
    // fewer than the cores; the timed start sees to the rest.
    const uint64_t stretch_work =
        uint64_t(m.tlus_per_committee) * uint64_t(m.element_count) * stretch_records;
    return threads_for_tasks(s.threads, stretch_work, uint64_t(m.committee_count));
}

}  // namespace

bool reads_every_record_first(const trainer& t) {
    const record_cache& cache = t.reader.cache;
    // A harness's work limit may end the pass anywhere: the usual way counts it.
    if (!cache.valid || cache.complete || t.settings.work_limit > 0) return false;
    return threads_for_committees(t) >= 2;
}

void read_every_record(trainer& t) {
    // As many as the committees will train on.
    const int threads = std::min(threads_for_committees(t), int{t.model.committee_count});
    worker_pool pool;
    // The threads beside this one for a once-only read: started now and stopped after it.
    start_workers(pool, threads - 1);
    // As many pieces as threads could start: where none can, as in the page, one.
    const int pieces = int(pool.threads.size()) + 1;
    const task_runner run_tasks = [&pool](int tasks, const std::function<void(int)>& task) {
        pool_run_tasks(pool, tasks, task);
    };
    cache_every_record_in_pieces(t.reader, t.parsed, pieces, run_tasks);
    stop_workers(pool);
}

int committee_threads(trainer& t) {
    const committee_model& m = t.model;
    const record_cache& cache = t.reader.cache;
    const run_settings& s = t.settings;
    const int threads = threads_for_committees(t);
    if (threads == 0) return 0;
    if (!cache.valid || !cache.complete || cache.codes.empty()) return 0;
    if (s.time_committee_passes && cache.codes.size() < fewest_records) return 0;
    if (cache.codes.size() > (size_t{1} << 30)) return 0;  // counted in 32 bits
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
    committee_copies* made = copies_of(t, std::min(threads, int{m.committee_count}));
    if (!made) return 0;  // no room for the copies: the usual way needs none
    committee_copies& copies = *made;
    // The usual way's batches pay for max_paying_threads at most: the committees side by side
    // on as many threads, or with a committee for every thread, were the faster on every job
    // measured, and their timing would cost a pass the usual way on threads that spin between
    // batches.
    if (s.time_committee_passes && !copies.choice.decided() &&
        (threads <= m.committee_count ||
         std::min(threads, int{m.committee_count}) >= max_paying_threads))
        copies.choice.choose(0);
    if (s.time_committee_passes && copies.choice.way() == 1) {
        // Their kept sums go stale with the weights the usual way moves: their room is its.
        for (auto& copy : copies.copies) forget_kept_sums(copy->t.batch);
        return 0;
    }
    return std::min(threads, int{m.committee_count});
}

void end_committee_passes(trainer& t) {
    if (t.copies) stop_workers(t.copies->pool);
}

void note_pass_time(trainer& t, int threads, std::chrono::steady_clock::time_point started) {
    if (!t.copies || t.copies->choice.decided() || t.state.pass_cut || t.reader.pattern_count == 0)
        return;
    committee_copies& copies = *t.copies;
    // A pass the other way than the trial's turn (one that only the usual way makes exact) is
    // not counted.
    if ((threads > 0) != (copies.choice.way() == 0)) return;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    copies.choice.note(took.count() / double(t.reader.pattern_count));
}

namespace {

// Room for a cache line more than each small vector a copy writes at every record may hold:
// the copies are made one after another, and the votes or plans of two copies side by side in
// memory would move between their threads' cores at every record (2-3% of a run on 8 threads).
void keep_apart(trainer& t) {
    constexpr size_t line = 64;
    auto pad = [](auto& v, size_t most) { v.reserve(most + line / sizeof(v[0])); };
    committee_response& r = t.response;
    pad(r.vote_bits, r.vote_bits.size());
    pad(r.votes, r.votes.size());
    pad(r.output_bits, r.output_bits.size());
    pad(r.desired_bits, r.desired_bits.size());
    const size_t tlus = size_t(t.model.tlus_per_committee);
    pad(t.choice_order, tlus);
    pad(t.corrections, tlus);
    pad(t.batch.corrected, t.model.tlu_total);
}

// The committees' copies, made the first time for `threads` threads; null when they cannot be
// had. A committee answered, corrected and handed on alone costs a quarter more than the same
// work in a whole model's batches: each copy holds as many committees as leave two copies a
// thread (a thread free can then take over another's, and the merge's thread trains less), at
// most 15 (a copy's code has 16 bits).
committee_copies* copies_of(trainer& t, int threads) {
    if (!t.copies) {
        const committee_model& m = t.model;
        const int committees = m.committee_count;
        const int per_copy = std::min(15, (committees + threads * 2 - 1) / (threads * 2));
        auto copies = std::make_shared<committee_copies>();
        for (int first = 0; first < committees; first += per_copy) {
            const int count = std::min(per_copy, committees - first);
            auto copy = std::make_unique<committee_copy>(t.settings, t.reader, t.log.wants_maxima,
                                                         first, count);
            committee_model& own = copy->model;
            own.committee_count = int16_t(count);
            own.row_count = m.row_count;
            own.column_count = m.column_count;
            own.kernels = m.kernels;
            if (!size_committees(own, m.tlus_per_committee, t.settings.memory_budget))
                return nullptr;
            size_response(own, &copy->t.response);
            keep_apart(copy->t);
            copy->t.batch.kept.share = double(count) / committees;
            for (int i = 0; i < count; ++i) copies->copy_of.push_back(int(copies->copies.size()));
            copies->copies.push_back(std::move(copy));
        }
        t.copies = std::move(copies);
    }
    return t.copies.get();
}

// The copy's committees' weights between the model and the copy.
void copy_in(const committee_model& m, committee_copy& copy) {
    for (int i = 0; i < copy.count; ++i)
        for (int j = 0; j < m.tlus_per_committee; ++j)
            for (int32_t k = 0; k < m.element_count; ++k)
                weight(copy.model, tlu_index(copy.model, i, j), k) =
                    weight(m, tlu_index(m, copy.first + i, j), k);
}

void copy_out(const committee_copy& copy, committee_model& m) {
    for (int i = 0; i < copy.count; ++i)
        for (int j = 0; j < m.tlus_per_committee; ++j)
            for (int32_t k = 0; k < m.element_count; ++k)
                weight(m, tlu_index(m, copy.first + i, j), k) =
                    weight(copy.model, tlu_index(copy.model, i, j), k);
}

// The copy trains stretch `stretch` of the pass's `records` records, into its log.
void train_stretch(committee_copy& copy, uint32_t stretch, uint32_t records) {
    trainer& t = copy.t;
    record_cache& cache = t.reader.cache;
    committee_log& log = copy.logs[stretch % stretches_ahead];
    t.events = &log;
    log.clear();
    for (uint32_t n = stretch * stretch_records; n < stretch_end(stretch, records); ++n) {
        const size_t r = taken_record(cache, n);
        t.record.image = cached_values(cache, r);
        t.record.norm = &cache.norms[r];
        // The copy's committees' bits, from bit 0 on.
        int16_t code = 0;
        for (int i = 0; i < copy.count; ++i)
            code = int16_t(code | code_bit(cache.codes[r], copy.first + i) << i);
        t.record.code = code;
        t.record.taken = size_t(n) + 1;
        log.record = n;
        train_record(t);
    }
    copy.corrected |= log.any_correction();
}

// Where the merge stands in one committee's log of a stretch.
struct log_cursor {
    const committee_log::part* log = nullptr;  // null for a committee that is done
    size_t missed = 0, correction = 0, maximum = 0;
};

// Committee `i`'s corrections of record `n`, with the new maxima met before each, counted and
// told as the whole model's pass does; true when there were some.
bool replay_corrections(training_state& s, const committee_model& m, training_log& out,
                        log_cursor& c, int i, uint32_t n) {
    bool any = false;
    for (; c.correction < c.log->corrections.size() && c.log->corrections[c.correction].record == n;
         ++c.correction) {
        const committee_log::correction& k = c.log->corrections[c.correction];
        s.adjustments += 1;
        s.work += m.element_count;
        for (; c.maximum < k.maxima_end; ++c.maximum) out.new_maximum(c.log->maxima[c.maximum]);
        out.corrected(i, k.tlu, k.coefficient);
        any = true;
    }
    return any;
}

// What the stretch's records did, replayed into the training log in record order, then
// committee order, as the whole model's pass reports and counts it.
void merge_stretch(trainer& t, committee_copies& copies, uint32_t stretch, uint32_t records) {
    committee_model& m = t.model;
    training_state& s = t.state;
    const record_cache& cache = t.reader.cache;
    committee_response& r = t.response;
    training_log& out = t.log;
    const int committees = m.committee_count;
    std::vector<log_cursor> at(static_cast<size_t>(committees));
    for (int i = 0; i < committees; ++i) {
        const committee_copy& copy = *copies.copies[size_t(copies.copy_of[size_t(i)])];
        if (!copy.done)
            at[size_t(i)].log = &copy.logs[stretch % stretches_ahead].parts[size_t(i - copy.first)];
    }
    for (uint32_t n = stretch * stretch_records; n < stretch_end(stretch, records); ++n) {
        const int16_t code = cache.codes[taken_record(cache, n)];
        count_record(s, m, code);
        bool wrong = false;
        for (int i = 0; i < committees; ++i) {
            log_cursor& c = at[size_t(i)];
            const bool missed =
                c.log && c.missed < c.log->missed_at.size() && c.log->missed_at[c.missed] == n;
            r.desired_bits[size_t(i)] = code_bit(code, i);
            r.output_bits[size_t(i)] = missed ? 1 - code_bit(code, i) : code_bit(code, i);
            if (!missed) continue;
            wrong = true;
            ++c.missed;
            s.misrecognitions += 1;
            replay_corrections(s, m, out, c, i, n);
        }
        if (wrong) {
            s.missed += 1;
            out.missed(r.output_bits, r.desired_bits);
        }
        // A margin's corrections come after the record's miss is told, committee by committee:
        // a committee's left at this record are those of its margin (a wrong one widens none).
        bool widened = false;
        for (int i = 0; i < committees && t.settings.margin > 0; ++i) {
            log_cursor& c = at[size_t(i)];
            if (c.log && replay_corrections(s, m, out, c, i, n)) widened = true;
        }
        if (widened) s.widened += 1;
    }
}

// The same counts where the log prints nothing of a record or a correction, as most runs on real
// data: only how many, so sums over the logs and two marks a record, not a walk of every
// record's every committee.
void count_stretch(trainer& t, committee_copies& copies, uint32_t stretch, uint32_t records) {
    const committee_model& m = t.model;
    training_state& s = t.state;
    const record_cache& cache = t.reader.cache;
    const uint32_t first = stretch * stretch_records, end = stretch_end(stretch, records);
    for (uint32_t n = first; n < end; ++n) count_record(s, m, cache.codes[taken_record(cache, n)]);
    constexpr size_t words = stretch_records / 64;
    uint64_t wrong[words] = {}, widened[words] = {};
    auto mark = [&](uint64_t(&marks)[words], uint32_t n) {
        marks[(n - first) / 64] |= uint64_t{1} << ((n - first) % 64);
    };
    for (const auto& copy : copies.copies) {
        if (copy->done) continue;
        for (const committee_log::part& p : copy->logs[stretch % stretches_ahead].parts) {
            s.misrecognitions += int64_t(p.missed_at.size());
            s.adjustments += int64_t(p.corrections.size());
            s.work += int64_t(p.corrections.size()) * m.element_count;
            for (uint32_t n : p.missed_at) mark(wrong, n);
            if (t.settings.margin == 0) continue;
            // A correction of a record the committee got right widened its margin.
            size_t missed = 0;
            for (const committee_log::correction& k : p.corrections) {
                while (missed < p.missed_at.size() && p.missed_at[missed] < k.record) ++missed;
                if (missed == p.missed_at.size() || p.missed_at[missed] != k.record)
                    mark(widened, k.record);
            }
        }
    }
    for (size_t w = 0; w < words; ++w) {
        s.missed += std::popcount(wrong[w]);
        s.widened += std::popcount(widened[w]);
    }
}

// Lets the copies train the stretches below `allowed` of the pass's `stretches`.
void allow_stretches(committee_copies& copies, uint32_t allowed, uint32_t stretches) {
    copies.allowed.store(allowed | (allowed == stretches ? last_allowed : 0),
                         std::memory_order_release);
    copies.allowed.notify_all();
}

// Stops the copies' threads at the stretches allowed so far.
void allow_no_more(committee_copies& copies) {
    const uint32_t word = copies.allowed.load(std::memory_order_relaxed);
    if (word & last_allowed) return;
    copies.allowed.store(word | last_allowed, std::memory_order_release);
    copies.allowed.notify_all();
}

// Wakes the training thread: a stretch is trained by every copy, or a thread failed.
void tell_merge(committee_copies& copies) {
    copies.ready.fetch_add(1, std::memory_order_seq_cst);
    copies.ready.notify_all();
}

// Claims a free copy with a stretch below `allowed` to train: the one this thread trained `last`
// while it has one (its weights are in this core's caches), else the one furthest behind, which
// keeps the committees abreast so that no thread waits for one late committee while others
// could work; -1 when there is none.
int claim_copy(committee_copies& copies, uint32_t allowed, int last) {
    for (;;) {
        int best = -1;
        uint32_t best_finished = allowed;
        for (int i : copies.active) {
            const committee_copy& copy = *copies.copies[size_t(i)];
            if (copy.busy.load(std::memory_order_relaxed)) continue;
            const uint32_t finished = copy.finished.load(std::memory_order_acquire);
            if (finished >= allowed) continue;
            if (i == last) {
                best = i;
                break;
            }
            if (finished < best_finished) {
                best = i;
                best_finished = finished;
            }
        }
        if (best < 0) return -1;
        committee_copy& copy = *copies.copies[size_t(best)];
        bool free = false;
        if (!copy.busy.compare_exchange_strong(free, true, std::memory_order_acq_rel)) continue;
        // Another thread may have trained it between the look and the claim.
        if (copy.finished.load(std::memory_order_acquire) < allowed) return best;
        copy.busy.store(false, std::memory_order_release);
    }
}

// Trains the next stretch of copy `i`, claimed, and frees it; tells the merge when that stretch
// is then trained by every copy.
void train_claimed(committee_copies& copies, int i, uint32_t records) {
    committee_copy& copy = *copies.copies[size_t(i)];
    const uint32_t stretch = copy.finished.load(std::memory_order_relaxed);
    train_stretch(copy, stretch, records);
    copy.finished.store(stretch + 1, std::memory_order_release);
    copy.busy.store(false, std::memory_order_release);
    // Counted over the pass, so that a late count of an earlier stretch in the same slot
    // cannot pass for the last of this one.
    const uint32_t count =
        copies.trained[stretch % stretches_ahead].fetch_add(1, std::memory_order_acq_rel) + 1;
    if (count % copies.active.size() == 0) tell_merge(copies);
}

// A worker's share of the pass: the stretches of whichever copies are free, as far as the merge
// allows, asleep while there are none.
void train_copies(committee_copies& copies, uint32_t records) {
    try {
        int last = -1;
        while (!copies.failed.load(std::memory_order_acquire)) {
            const uint32_t word = copies.allowed.load(std::memory_order_acquire);
            const int i = claim_copy(copies, word & ~last_allowed, last);
            if (i >= 0) {
                train_claimed(copies, i, records);
                last = i;
                continue;
            }
            if (word & last_allowed) return;
            // A copy freed with stretches left is taken on by the thread that freed it: only
            // the merge makes new work for a thread asleep.
            wait_for_change(copies.allowed, word, short_spin);
        }
    } catch (...) {
        if (!copies.failed.exchange(true)) copies.failure = std::current_exception();
        tell_merge(copies);
    }
}

// The copies made ready for a pass of `records` records: their weights the model's when it
// moved the usual way since, every record's norm worked out; returns the committees still
// changing, whose copies train.
std::vector<int> ready_copies(trainer& t, committee_copies& copies, uint32_t records) {
    committee_model& m = t.model;
    record_cache& cache = t.reader.cache;
    if (copies.cache_generation != cache.generation) {
        copies.cache_generation = cache.generation;
        for (auto& copy : copies.copies) copy->done = false;
    }
    if (copies.synced != t.state.pass_count) {
        // The model's weights moved the usual way since: the copies start from them again.
        for (auto& copy : copies.copies) {
            copy_in(m, *copy);
            forget_kept_sums(copy->t.batch);
        }
    }
    // The sums the model's own batch kept are stale once the copies move the weights.
    forget_kept_sums(t.batch);
    // Each record's norm worked out now, so that no copy writes it.
    for (uint32_t r = 0; r < records; ++r)
        if (std::isnan(cache.norms[r]))
            cache.norms[r] =
                dot_product(cached_values(cache, r), cached_values(cache, r), m.element_count);
    std::vector<int> active;
    for (int i = 0; i < int(copies.copies.size()); ++i) {
        committee_copy& copy = *copies.copies[size_t(i)];
        if (copy.done) continue;
        active.push_back(i);
        fit_kept_sums(copy.t.batch, copy.model, cache);
        copy.model.maxel = m.maxel;
        copy.t.method = t.method;  // this pass's scale
        copy.corrected = false;
        copy.finished.store(0, std::memory_order_relaxed);
        empty_batch(copy.t.batch);
    }
    copies.failed.store(false, std::memory_order_relaxed);
    copies.failure = nullptr;
    return active;
}

// Starts the copies' workers, one fewer than `threads` and than the copies that train (the
// training thread trains too); returns how many run.
int start_copy_tasks(committee_copies& copies, int threads, uint32_t records) {
    const int wanted = std::min(threads, int(copies.active.size())) - 1;
    if (wanted <= 0) return 0;
    worker_pool& pool = copies.pool;
    if (int(pool.threads.size()) < wanted) start_workers(pool, wanted);
    const int tasks = std::min(wanted, int(pool.threads.size()));
    if (tasks == 0) return 0;
    copies.task = [&copies, records](int) { train_copies(copies, records); };
    pool_start_tasks(pool, tasks, &copies.task);
    return tasks;
}

// Where the merge of a pass stands: stretches merged, and the end an interrupt may bring nearer.
struct merge_point {
    uint32_t merged = 0, end = 0, stretches = 0, records = 0;
};

// Merges, in order, every stretch all the active copies have trained; returns whether it merged
// any.
bool merge_trained(trainer& t, committee_copies& copies, merge_point& at) {
    const uint32_t before = at.merged;
    while (at.merged < at.end) {
        for (int i : copies.active)
            if (copies.copies[size_t(i)]->finished.load(std::memory_order_acquire) <= at.merged)
                return at.merged != before;
        if (t.log.tells_records())
            merge_stretch(t, copies, at.merged, at.records);
        else
            count_stretch(t, copies, at.merged, at.records);
        ++at.merged;
        if (at.merged < at.end && interrupt_cuts_pass(t)) {
            // The stretches already allowed may be under way: the pass ends after them.
            at.end = copies.allowed.load(std::memory_order_relaxed) & ~last_allowed;
            allow_no_more(copies);
        } else if (!(copies.allowed.load(std::memory_order_relaxed) & last_allowed)) {
            allow_stretches(copies, std::min(at.stretches, at.merged + stretches_ahead),
                            at.stretches);
        }
    }
    return at.merged != before;
}

// The training thread's share of the pass: the merge of every stretch all copies have trained
// first, then a stretch of a free copy, asleep while there is neither, until the pass's end or a
// thread's failure.
void train_and_merge(trainer& t, committee_copies& copies, merge_point& at) {
    int last = -1;
    while (at.merged < at.end && !copies.failed.load(std::memory_order_acquire)) {
        const uint32_t seen = copies.ready.load(std::memory_order_seq_cst);
        if (merge_trained(t, copies, at)) continue;
        const uint32_t allowed = copies.allowed.load(std::memory_order_relaxed) & ~last_allowed;
        const int i = claim_copy(copies, allowed, last);
        if (i >= 0) {
            train_claimed(copies, i, at.records);
            last = i;
            continue;
        }
        wait_for_change(copies.ready, seen, short_spin);
    }
}

void make_pass_by_committee(trainer& t, int threads) {
    committee_copies& copies = *t.copies;  // made by committee_threads
    committee_model& m = t.model;
    record_cache& cache = t.reader.cache;
    merge_point at;
    at.records = uint32_t(cache.codes.size());
    at.end = at.stretches = (at.records + stretch_records - 1) / stretch_records;
    copies.active = ready_copies(t, copies, at.records);
    for (auto& count : copies.trained) count.store(0, std::memory_order_relaxed);
    allow_stretches(copies, std::min(at.stretches, stretches_ahead), at.stretches);
    const int tasks = start_copy_tasks(copies, threads, at.records);
    try {
        train_and_merge(t, copies, at);
    } catch (...) {
        allow_no_more(copies);
        if (tasks > 0) pool_wait_tasks(copies.pool);
        throw;
    }
    allow_no_more(copies);
    if (tasks > 0) pool_wait_tasks(copies.pool);
    if (copies.failed.load()) std::rethrow_exception(copies.failure);
    // The pass as the usual way would leave it.
    cache.replayed = std::min(at.records, at.merged * stretch_records);
    t.reader.pattern_count = int64_t(cache.replayed);
    for (int i : copies.active) {
        committee_copy& copy = *copies.copies[size_t(i)];
        if (copy.model.maxel > m.maxel) m.maxel = copy.model.maxel;
        if (copy.corrected) copy_out(copy, m);
        if (!copy.corrected && !t.state.pass_cut) copy.done = true;
    }
    copies.synced = t.state.pass_count + 1;  // the pass end_pass is about to count
}

}  // namespace

const pass_way committee_pass{"committee by committee", make_pass_by_committee};
