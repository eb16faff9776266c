/*
 * Answers records from sums formed for a whole batch at once. batch_sums_for hands out one row of
 * sums per record and has form_batch fill the rows again when they run out; after a correction,
 * refresh_batch mends the rows not yet handed out. The caller lists the corrected TLUs in the
 * batch before that call and clears the lists itself.
 */
#include "training_batch.h"

#include <algorithm>

void form_batch(training_batch& batch, const committee_model& model, const float* const* upcoming) {
    batch.sums.resize(batch_images * model.groups * group_lanes);
    batch.corrected.reserve(model.tlu_total);
    batch.columns.resize(size_t(model.element_count - 1) * batch_images);
    transpose_batch(batch.images, model.element_count, batch.columns.data());
    // Records beyond the caches would otherwise be waited for at the next batch's transpose.
    for (int i = 0; i < batch_images && upcoming[i]; ++i)
        for (int32_t k = 0; k < model.element_count; k += 16) __builtin_prefetch(upcoming[i] + k);
    // The calling thread counts as one: 4 threads need 3 workers. If only 2 start, threads becomes
    // 3 and later batches do not try again.
    if (batch.workers.threads.size() + 1 < size_t(batch.threads)) {
        start_workers(batch.workers, batch.threads - 1);
        batch.threads = int(batch.workers.threads.size()) + 1;  // as many as could start
    }
    pool_batch(batch.workers, model.kernels->batch, model.weights.data(), batch.columns.data(),
               model.element_count, model.groups, batch.sums.data());
}

const float* batch_sums_for(training_batch& batch, const committee_model& model,
                            const pattern_reader& reader, const float* image) {
    if (batch.next >= batch.count) {
        // Cleared before the early return so that refresh_batch then finds no rows left to mend.
        batch.count = 0;
        if (!image_ahead(reader, 0)) return nullptr;
        const float** images = batch.images;
        images[0] = image;
        batch.count = 1;
        for (int i = 1; i < batch_images; ++i) {
            const float* ahead = image_ahead(reader, i - 1);
            // Counts only an unbroken run. If the reader holds two images ahead and not a third,
            // count ends at 3 and the other slots repeat the third image, as the transpose reads
            // every slot.
            if (ahead && batch.count == i) ++batch.count;
            images[i] = ahead ? ahead : images[i - 1];
        }
        const float* upcoming[batch_images];
        // This batch takes the current image and those ahead at 0 to batch_images - 2, so the next
        // one starts at batch_images - 1.
        for (int i = 0; i < batch_images; ++i)
            upcoming[i] = image_ahead(reader, size_t(batch_images - 1 + i));
        form_batch(batch, model, upcoming);
        batch.next = 0;
    }
    // next moves past the row as it is handed out, so a refresh leaves the current record's sums
    // alone. The pointer holds until the next batch is formed over the same memory.
    return &batch.sums[batch.next++ * model.groups * group_lanes];
}

int batch_threads(const committee_model& model, int asked) {
    if (asked > 0) return asked;
    // Widened before multiplying, so the product is formed in 64 bits.
    uint64_t work =
        uint64_t(model.groups) * group_lanes * uint64_t(model.element_count) * batch_images;
    return threads_that_pay(work, usable_cores());
}

void refresh_batch(training_batch& batch, const committee_model& model) {
    int left = batch.count - batch.next;
    if (left <= 0) return;
    const size_t lanes = model.groups * group_lanes;
    std::vector<size_t>& corrected = batch.corrected;
    // A TLU corrected n times needs its sums only once.
    std::sort(corrected.begin(), corrected.end());
    corrected.erase(std::unique(corrected.begin(), corrected.end()), corrected.end());
    // Fresh sums are copied as they are, so an entry must come from its TLU's last correction.
    // Taking the TLU out of the sorted list avoids forming it twice: corrected 4, 1, 4, 2 with 2
    // fresh leaves 1 and 4.
    for (const training_batch::fresh_sums& f : batch.fresh) {
        for (int j = batch.next; j < batch.count; ++j) batch.sums[j * lanes + f.tlu] = f.sums[j];
        auto it = std::lower_bound(corrected.begin(), corrected.end(), f.tlu);
        if (it != corrected.end() && *it == f.tlu) corrected.erase(it);
    }
    std::vector<float>& sums = batch.refreshed;
    sums.resize(corrected.size() * batch_images);
    batch_sums_of_tlus(model.weights.data(), corrected.data(), corrected.size(),
                       batch.columns.data(), model.element_count, sums.data());
    // Sums were formed for every slot of the batch, but only rows from next on are overwritten.
    for (size_t c = 0; c < corrected.size(); ++c)
        for (int j = batch.next; j < batch.count; ++j)
            batch.sums[j * lanes + corrected[c]] = sums[c * batch_images + j];
}
