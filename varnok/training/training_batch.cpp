#include "training/training_batch.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <limits>
#include <new>

namespace {

// Toward the caches: `count` floats from `values` on.
void fetch(const float* values, size_t count) {
    for (size_t k = 0; k < count; k += 64 / sizeof(float)) __builtin_prefetch(values + k);
}

// Into batch.rows: the sums of all groups, or with `stale` of those listed there, on the
// workers too when `pooled`. The first `fetched` records of `upcoming` are fetched toward the
// caches now.
void form_rows(training_batch& batch, const committee_model& model, const float* const* upcoming,
               int fetched, const std::vector<uint32_t>* stale, bool pooled = true) {
    batch.corrected.reserve(model.tlu_total);
    batch.columns.resize(size_t(model.element_count - 1) * batch_images);
    // The images the batch before transposed already, when it formed this one's sums too.
    if (batch.next_images[0] &&
        std::equal(batch.images, batch.images + batch_images, batch.next_images))
        std::swap(batch.columns, batch.next_columns);
    else
        transpose_batch(batch.images, model.element_count, batch.columns.data());
    batch.next_images[0] = nullptr;
    // Records beyond the caches would otherwise be waited for at the next batch's transpose.
    for (int i = 0; i < fetched && upcoming[i]; ++i)
        fetch(upcoming[i], size_t(model.element_count));
    if (batch.workers.threads.size() + 1 < size_t(batch.threads)) {
        start_workers(batch.workers, batch.threads - 1);
        batch.threads = int(batch.workers.threads.size()) + 1;  // as many as could start
    }
    if (!stale) {
        if (pooled)
            pool_batch(batch.workers, model.kernels->batch, model.weights.data(),
                       batch.columns.data(), model.element_count, model.groups, batch.rows);
        else
            model.kernels->batch(model.weights.data(), batch.columns.data(), model.element_count,
                                 model.groups, 0, model.groups, batch.rows);
    } else if (!stale->empty()) {
        // With the threads chosen by the work, a batch with little to form stays on this one.
        const uint64_t work =
            uint64_t(stale->size()) * group_lanes * uint64_t(model.element_count) * batch_images;
        if (!pooled || (batch.by_work && work < 2 * min_work_per_thread))
            model.kernels->listed(model.weights.data(), batch.columns.data(), model.element_count,
                                  model.groups, stale->data(), stale->size(), batch.rows);
        else
            pool_listed(batch.workers, model.kernels->listed, model.weights.data(),
                        batch.columns.data(), model.element_count, model.groups, stale->data(),
                        stale->size(), batch.rows);
    }
}

size_t kept_records(const kept_sums& kept) {
    return kept.chunks.size() * kept_sums::chunk_records;
}

float* kept_row(kept_sums& kept, size_t record) {
    return kept.chunks[record / kept_sums::chunk_records].sums.get() +
           record % kept_sums::chunk_records * kept.lanes;
}

uint64_t& kept_stamp(kept_sums& kept, size_t record) {
    return kept.chunks[record / kept_sums::chunk_records].stamps[record % kept_sums::chunk_records];
}

// Kept sums for records [0, wanted) of `cache`, or as many of them as the budget leaves room
// for beside the records; those of an earlier filling of the cache are gone.
void fit_kept(kept_sums& kept, const record_cache& cache, const committee_model& model,
              size_t wanted) {
    const size_t lanes = model.groups * group_lanes;
    if (kept.cache_generation != cache.generation || kept.lanes != lanes) {
        kept.chunks.clear();
        kept.cache_generation = cache.generation;
        kept.lanes = lanes;
        // No newer than any stamp to come: the records' first sums are formed whole.
        kept.changed.assign(lanes, kept.clock);
    }
    constexpr size_t per_chunk = kept_sums::chunk_records;
    const uint64_t chunk_bytes = per_chunk * (lanes * sizeof(float) + sizeof(uint64_t));
    const uint64_t held = cached_bytes(cache);
    const uint64_t room = held < cache.budget_bytes ? cache.budget_bytes - held : 0;
    const uint64_t bytes = std::min(room, std::max(held / 2, small_kept_bytes));
    const size_t allowed = size_t(double(bytes) * kept.share) / chunk_bytes;
    if (kept.chunks.size() > allowed) kept.chunks.resize(allowed);
    const size_t chunks = std::min(allowed, (wanted + per_chunk - 1) / per_chunk);
    while (kept.chunks.size() < chunks) {
        kept_sums::chunk c;
        c.sums.reset(new (std::nothrow) float[per_chunk * lanes]);
        if (!c.sums) return;  // fewer records keep their sums, no more
        kept.chunks.push_back(std::move(c));
    }
}

// Where the batch's rows are: its records' kept sums when they lie side by side in one chunk
// (records in file order, batches starting at multiples of 8), else the batch's own, into which
// the kept sums are copied. The TLUs whose sums some record lacks as they stand go to
// kept.stale (groups to form whole, those with more than `most_alone` stale TLUs) and
// kept.stale_tlus (to form alone); false when all are formed.
bool take_kept(training_batch& batch, const committee_model& model, const record_cache& cache,
               size_t most_alone) {
    kept_sums& kept = batch.kept;
    const size_t* records = batch.records;
    batch.rows = batch.sums.data();
    batch.kept_rows = false;
    const size_t last = *std::max_element(records, records + batch.count);
    fit_kept(kept, cache, model, last + 1);
    if (last >= kept_records(kept)) return false;
    batch.kept_rows = true;
    uint64_t oldest = std::numeric_limits<uint64_t>::max();
    // The kernels write the rows of all batch_images: in place only when all are the batch's.
    bool side_by_side =
        batch.count == batch_images &&
        records[0] % kept_sums::chunk_records + batch_images <= kept_sums::chunk_records;
    for (int i = 0; i < batch.count; ++i) {
        oldest = std::min(oldest, kept_stamp(kept, records[i]));
        side_by_side &= records[i] == records[0] + size_t(i);
    }
    if (side_by_side) batch.rows = kept_row(kept, records[0]);
    if (oldest == 0) return false;  // some record answered never yet
    kept.stale.clear();
    kept.stale_tlus.clear();
    // A mask of each group's stale TLUs first: which are is no pattern a branch could learn.
    const uint64_t* changed = kept.changed.data();
    for (size_t g = 0; g < model.groups; ++g) {
        uint32_t mask = 0;
        size_t count = 0;
        for (int l = 0; l < group_lanes; ++l) {
            const bool stale = changed[g * group_lanes + size_t(l)] > oldest;
            mask |= uint32_t(stale) << l;
            count += stale;
        }
        if (count > most_alone) {
            kept.stale.push_back(uint32_t(g));
            continue;
        }
        for (; mask != 0; mask &= mask - 1)
            kept.stale_tlus.push_back(g * group_lanes + size_t(std::countr_zero(mask)));
    }
    if (kept.stale.size() == model.groups) return false;
    if (!side_by_side)
        for (int i = 0; i < batch.count; ++i) {
            const float* from = kept_row(kept, records[i]);
            std::copy(from, from + kept.lanes, batch.rows + size_t(i) * kept.lanes);
        }
    return true;
}

// The sums of kept.stale_tlus for the batch's records, into its rows: only theirs, as past
// the batch's last record the rows may be other records' kept sums.
void form_stale_tlus(training_batch& batch, const committee_model& model) {
    kept_sums& kept = batch.kept;
    model.kernels->sums_into_rows(model.weights.data(), kept.stale_tlus.data(),
                                  kept.stale_tlus.size(), batch.columns.data(), model.element_count,
                                  batch.rows, kept.lanes, batch.count);
}

// Whether the next batch's records, those of `next`, keep their sums beside this batch's, in
// file order, so that one sweep over the weights forms the stale sums of both: this batch's
// stale TLUs cover the next one's when no record of the next was answered before the oldest of
// this one.
bool pairs_with_next(training_batch& batch, const record_cache& cache, const size_t* next) {
    kept_sums& kept = batch.kept;
    const size_t first = batch.records[0];
    if (batch.count != batch_images || first % (2 * batch_images) != 0 ||
        first + 2 * batch_images > kept_records(kept) || batch.rows != kept_row(kept, first))
        return false;
    uint64_t oldest = std::numeric_limits<uint64_t>::max();
    for (int i = 0; i < batch_images; ++i) oldest = std::min(oldest, kept_stamp(kept, first + i));
    for (int i = 0; i < batch_images; ++i) {
        const size_t r = first + batch_images + size_t(i);
        if (!batch.upcoming[i] || next[i] != r || cached_values(cache, r) != batch.upcoming[i] ||
            kept_stamp(kept, r) < oldest)
            return false;
    }
    return true;
}

// The stale sums of this batch and of the next at once, into the rows of both; the next
// batch's are then those of the weights of the moment, and so is its stamp.
void form_with_next(training_batch& batch, const committee_model& model) {
    kept_sums& kept = batch.kept;
    const size_t n = size_t(model.element_count - 1) * batch_images;
    batch.next_columns.resize(n);
    transpose_batch(batch.upcoming, model.element_count, batch.next_columns.data());
    float* next_rows = batch.rows + batch_images * kept.lanes;
    if (!kept.stale.empty())
        model.kernels->listed(model.weights.data(), batch.next_columns.data(), model.element_count,
                              model.groups, kept.stale.data(), kept.stale.size(), next_rows);
    model.kernels->pair_sums_into_rows(
        model.weights.data(), kept.stale_tlus.data(), kept.stale_tlus.size(), batch.columns.data(),
        batch.next_columns.data(), model.element_count, batch.rows, kept.lanes);
    for (int i = 0; i < batch_images; ++i) {
        kept_stamp(kept, batch.records[0] + batch_images + size_t(i)) = kept.clock;
        batch.next_images[i] = batch.upcoming[i];
    }
}

// Whether this batch is formed on the workers too. With the threads chosen by the work, the
// first batches once the cache holds every record (`settled`) go on the workers and on this
// thread alone in turns, each turn timed to the next turn's first batch; then the faster way
// forms the rest (one thread alone from then on when that was faster). Before, the first pass
// forms every sum whole, where the workers pay more than they will later, so it is not timed.
bool on_workers(training_batch& batch, bool settled) {
    thread_trial& trial = batch.trial;
    if (!batch.by_work || batch.threads < 2) return true;
    if (trial.choice.decided()) return trial.choice.way() == 0;
    if (!settled) return true;
    const auto now = std::chrono::steady_clock::now();
    if (trial.batches == thread_trial::turn_batches) {
        trial.choice.note(std::chrono::duration<double>(now - trial.started).count());
        trial.batches = 0;
    }
    if (trial.choice.decided()) {
        const bool workers = trial.choice.way() == 0;
        if (!workers) {
            stop_workers(batch.workers);
            batch.threads = 1;
        }
        return workers;
    }
    if (trial.batches == 0) trial.started = now;
    ++trial.batches;
    return trial.choice.way() == 0;
}

}  // namespace

void form_batch(training_batch& batch, const committee_model& model, const float* const* upcoming) {
    batch.sums.resize(batch_images * model.groups * group_lanes);
    batch.rows = batch.sums.data();
    batch.kept_rows = false;
    form_rows(batch, model, upcoming, batch_images, nullptr);
}

const float* batch_sums_for(training_batch& batch, const committee_model& model,
                            const record_cache& cache, const training_record& record) {
    const size_t lanes = model.groups * group_lanes;
    const float* image = record.image;
    if (batch.next >= batch.count) {
        batch.count = 0;
        if (!image_ahead(cache, record.taken, 0)) return nullptr;
        const float** images = batch.images;
        images[0] = image;
        batch.count = 1;
        for (int i = 1; i < batch_images; ++i) {
            const float* ahead = image_ahead(cache, record.taken, size_t(i - 1));
            if (ahead && batch.count == i) ++batch.count;
            images[i] = ahead ? ahead : images[i - 1];
        }
        // The next batch's records, fetched one as each of this batch's is answered: a burst
        // of them before the kernel would hold up its loads.
        const float** upcoming = batch.upcoming;
        for (int i = 0; i < batch_images; ++i)
            upcoming[i] = image_ahead(cache, record.taken, size_t(batch_images - 1 + i));
        const bool pooled = on_workers(batch, cache.valid && cache.complete);
        for (int i = 0; i < batch.count; ++i)
            batch.records[i] = taken_record(cache, record.taken - 1 + size_t(i));
        batch.sums.resize(batch_images * lanes);
        batch.rows = batch.sums.data();
        batch.kept_rows = false;
        const bool cached = record.taken > 0 && cached_values(cache, batch.records[0]) == image;
        // Groups formed whole go to the workers; on one thread its TLUs alone cost less.
        const size_t most_alone =
            pooled && batch.threads > 1 ? kept_sums::most_alone_pooled : kept_sums::most_alone;
        if (cached && take_kept(batch, model, cache, most_alone)) {
            size_t next[batch_images];
            for (int i = 0; i < batch_images; ++i)
                next[i] = taken_record(cache, record.taken - 1 + size_t(batch_images + i));
            // On the workers whole groups are shared out; here one thread sweeps for 16 records.
            const bool paired =
                !(pooled && batch.threads > 1) && pairs_with_next(batch, cache, next);
            form_rows(batch, model, upcoming, 1, &batch.kept.stale, pooled);
            if (paired)
                form_with_next(batch, model);
            else
                form_stale_tlus(batch, model);
        } else {
            form_rows(batch, model, upcoming, 1, nullptr, pooled);
        }
        batch.next = 0;
    } else if (const float* ahead = batch.upcoming[batch.next]) {
        fetch(ahead, size_t(model.element_count));
    }
    float* sums = batch.rows + size_t(batch.next) * lanes;
    const size_t cached = batch.records[batch.next++];
    if (batch.kept_rows) {
        kept_sums& kept = batch.kept;
        // The sums as this record is answered: stale once a correction moves their TLU.
        if (sums != kept_row(kept, cached)) std::copy(sums, sums + lanes, kept_row(kept, cached));
        kept_stamp(kept, cached) = kept.clock;
    }
    return sums;
}

void forget_kept_sums(training_batch& batch) {
    kept_sums& kept = batch.kept;
    kept.chunks.clear();
    kept.chunks.shrink_to_fit();
    kept.changed.clear();
    kept.lanes = 0;  // sized anew, every record's sums formed whole first
}

void fit_kept_sums(training_batch& batch, const committee_model& model, const record_cache& cache) {
    fit_kept(batch.kept, cache, model, cache.codes.size());
}

int batch_threads(const committee_model& model, int asked) {
    return threads_for(asked, sums_work(model, batch_images));
}

void refresh_batch(training_batch& batch, const committee_model& model) {
    kept_sums& kept = batch.kept;
    if (!batch.corrected.empty() && !kept.changed.empty()) {
        ++kept.clock;
        for (size_t tlu : batch.corrected) kept.changed[tlu] = kept.clock;
    }
    int left = batch.count - batch.next;
    if (left <= 0) return;
    const size_t lanes = model.groups * group_lanes;
    float* rows = batch.rows;
    std::vector<size_t>& corrected = batch.corrected;
    // A TLU corrected n times needs its sums only once.
    std::sort(corrected.begin(), corrected.end());
    corrected.erase(std::unique(corrected.begin(), corrected.end()), corrected.end());
    for (const training_batch::fresh_sums& f : batch.fresh) {
        for (int j = batch.next; j < batch.count; ++j) rows[j * lanes + f.tlu] = f.sums[j];
        auto it = std::lower_bound(corrected.begin(), corrected.end(), f.tlu);
        if (it != corrected.end() && *it == f.tlu) corrected.erase(it);
    }
    std::vector<float>& sums = batch.refreshed;
    sums.resize(corrected.size() * batch_images);
    model.kernels->sums_of_tlus(model.weights.data(), corrected.data(), corrected.size(),
                                batch.columns.data(), model.element_count, sums.data());
    for (size_t c = 0; c < corrected.size(); ++c)
        for (int j = batch.next; j < batch.count; ++j)
            rows[j * lanes + corrected[c]] = sums[c * batch_images + j];
}
