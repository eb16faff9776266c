#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "io/pattern_reader.h"
#include "model/committee.h"
#include "threads/timed_choice.h"
#include "threads/worker_pool.h"

/// Each cached record's sums from the last time it was answered, and when that was, so that a
/// batch forms anew only the sums of TLU groups corrected since. A sum changes only with its
/// TLU's weights, and the kernels form it to the same bits every time. The records keeping them
/// are a prefix of the cache, in chunks, as many as fit beside the cache in its budget, at most
/// half the cache's size or `small_kept_bytes`, whichever is more.
struct kept_sums {
    static constexpr size_t chunk_records = 64;
    struct chunk {
        std::unique_ptr<float[]> sums;        ///< (chunk_records, lanes)
        uint64_t stamps[chunk_records] = {};  ///< `clock` when each was answered; 0 for never
    };
    std::vector<chunk> chunks;
    std::vector<uint64_t> changed;  ///< (lanes,) `clock` just after each TLU's last correction
    uint64_t clock = 1;             ///< goes up after each record that corrects
    uint64_t cache_generation = 0;  ///< the cache's generation the sums belong to
    size_t lanes = 0;
    double share = 1;                ///< of the room for kept sums, where several batches share it
    std::vector<uint32_t> stale;     ///< the groups a batch forms anew, whole
    std::vector<size_t> stale_tlus;  ///< and the TLUs it forms alone, of the other groups
    /// A group with more stale TLUs than this is formed whole: one sweep over its weights
    /// forms the sums of all 16 about as fast as 13 alone, at twelve a sweep.
    static constexpr size_t most_alone = 12;
    /// The same where whole groups are shared out to the workers and TLUs alone are not.
    static constexpr size_t most_alone_pooled = 6;
};

/// Below this the kept sums may take more than half the cache: small runs keep them all.
constexpr uint64_t small_kept_bytes = uint64_t{64} << 20;

/// The timed start that chooses, with the threads chosen by the work, between the workers (way 0)
/// and the training thread alone (way 1): turns of turn_batches batches one way and the other,
/// once the cache holds every record.
struct thread_trial {
    static constexpr int turn_batches = 16;
    timed_choice choice{8};
    int batches = 0;                                  ///< batches of the current turn
    std::chrono::steady_clock::time_point started{};  ///< of the current turn
};

/// The sums of several records formed ahead in one sweep over the weights: the current record
/// and the next ones the reader already holds. A correction makes the corrected TLUs' sums of
/// the records still to come stale; `refresh_batch` forms them again.
struct training_batch {
    std::vector<float> sums;  ///< (batch_images, groups * group_lanes)
    float* rows = nullptr;    ///< the sums in use: `sums`, or the records' own kept ones
    const float* images[batch_images] = {};    ///< the records of `sums`, the last repeated
    const float* upcoming[batch_images] = {};  ///< the next batch's, those the reader holds
    std::vector<float> columns;                ///< (element_count - 1, batch_images) the same
                                               ///< images transposed
    int count = 0;                             ///< records in `sums`
    int next = 0;                              ///< the one the next record takes
    std::vector<size_t> corrected;             ///< TLUs corrected for the current record
    std::vector<float> refreshed;  ///< (corrected, batch_images) their sums formed again
    struct fresh_sums {
        size_t tlu;
        float sums[batch_images];
    };
    std::vector<fresh_sums> fresh;  ///< corrected TLUs whose sums the correction formed anew
    int threads = 1;                ///< threads forming the sums, workers started when needed
    worker_pool workers;
    bool by_work = false;  ///< `threads` chosen by the work: a small batch stays on one
    thread_trial trial;
    kept_sums kept;
    size_t records[batch_images] = {};  ///< the cache's indices of `images`
    bool kept_rows = false;             ///< the records keep their sums

    /// The next batch's images transposed, when its stale sums were formed with this batch's,
    /// and those images (else null).
    std::vector<float> next_columns;
    const float* next_images[batch_images] = {};
};

/// Threads for the batches of `model`: `asked` (from --threads) when not 0, else as many as
/// pay for a batch's work, one core left free.
int batch_threads(const committee_model& model, int asked);

/// Forgets the records of the batch, at the start of a pass.
inline void empty_batch(training_batch& batch) {
    batch.count = batch.next = 0;
    batch.next_images[0] = nullptr;
}

/// The sums of `record`, taken from the batch or formed now with the records `cache` holds after
/// it in the pass's order; null when the batch cannot serve it (the records after it are not
/// held), so the caller forms its sums alone.
const float* batch_sums_for(training_batch& batch, const committee_model& model,
                            const record_cache& cache, const training_record& record);

/// Drops every record's kept sums: the weights were moved where the batch did not see it.
void forget_kept_sums(training_batch& batch);

/// Makes room now for the kept sums of every record `cache` holds, as far as the budget
/// allows, on the calling thread (whose freed memory it can use again).
void fit_kept_sums(training_batch& batch, const committee_model& model, const record_cache& cache);

/// Forms the sums of the batch's images in one sweep, on its threads; the records of `upcoming`
/// (batch_images of them, the first null ending them) are fetched toward the caches meanwhile.
void form_batch(training_batch& batch, const committee_model& model, const float* const* upcoming);

/// Forms again the sums of the TLUs in `batch.corrected` for the records still to come, or
/// takes those of `batch.fresh`; the sums records keep of their groups are stale from now on.
void refresh_batch(training_batch& batch, const committee_model& model);
