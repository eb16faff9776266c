#pragma once

#include <cstddef>
#include <vector>

#include "committee.h"
#include "pattern_reader.h"
#include "worker_pool.h"

/// The sums of several records formed ahead in one sweep over the weights: the current record
/// and the next ones the reader already holds. A correction makes the corrected TLUs' sums of
/// the records still to come stale; `refresh_batch` forms them again.
struct training_batch {
    std::vector<float> sums;                 ///< (batch_images, groups * group_lanes)
    const float* images[batch_images] = {};  ///< the records of `sums`, the last repeated
    std::vector<float> columns;              ///< (element_count - 1, batch_images) the same
                                             ///< images transposed, made when first needed
    bool transposed = false;
    int count = 0;                  ///< records in `sums`
    int next = 0;                   ///< the one the next record takes
    std::vector<size_t> corrected;  ///< TLUs corrected for the current record
    std::vector<float> refreshed;   ///< (corrected, batch_images) their sums formed again
    struct fresh_sums {
        size_t tlu;
        float sums[batch_images];
    };
    std::vector<fresh_sums> fresh;  ///< corrected TLUs whose sums the correction formed anew
    int threads = 1;                ///< threads forming the sums, workers started when needed
    worker_pool workers;
};

/// Threads for the batches of `model`: `asked` (from --threads) when not 0, else as many as
/// pay for a batch's work, one core left free.
int batch_threads(const committee_model& model, int asked);

/// Forgets the records of the batch, at the start of a pass.
inline void empty_batch(training_batch& batch) {
    batch.count = batch.next = 0;
}

/// The sums of the record whose image is `image`, taken from the batch or formed now with
/// the following records the reader holds; null when the batch cannot serve it (the records
/// after it are not held), so the caller forms its sums alone.
const float* batch_sums_for(training_batch& batch, const committee_model& model,
                            const pattern_reader& reader, const float* image);

/// Forms the sums of the batch's images in one sweep, on its threads; the records of `upcoming`
/// (batch_images of them, the first null ending them) are fetched toward the caches meanwhile.
void form_batch(training_batch& batch, const committee_model& model, const float* const* upcoming);

/// Forms again the sums of the TLUs in `batch.corrected` for the records still to come, or
/// takes those of `batch.fresh`.
void refresh_batch(training_batch& batch, const committee_model& model);
