#include "training_batch.h"

#include <algorithm>

const float* batch_sums_for(training_batch& batch, const committee_model& model,
                            const pattern_reader& reader, const float* image) {
    const size_t lanes = model.groups * group_lanes;
    if (batch.next >= batch.count) {
        batch.count = 0;
        if (!image_ahead(reader, 0)) return nullptr;
        const float** images = batch.images;
        images[0] = image;
        batch.count = 1;
        for (int i = 1; i < batch_images; ++i) {
            const float* ahead = image_ahead(reader, i - 1);
            if (ahead && batch.count == i) ++batch.count;
            images[i] = ahead ? ahead : images[i - 1];
        }
        batch.sums.resize(batch_images * lanes);
        batch.corrected.reserve(model.tlu_total);
        batch.columns.resize(size_t(model.element_count - 1) * batch_images);
        transpose_batch(images, model.element_count, batch.columns.data());
        if (batch.workers.threads.size() + 1 < size_t(batch.threads))
            start_workers(batch.workers, batch.threads - 1);
        pool_batch(batch.workers, model.kernels->batch, model.weights.data(), batch.columns.data(),
                   model.element_count, model.groups, batch.sums.data());
        batch.next = 0;
    }
    return &batch.sums[batch.next++ * lanes];
}

int batch_threads(const committee_model& model, int asked) {
    if (asked > 0) return asked;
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
    float sums[batch_images];
    for (size_t tlu : corrected) {
        one_tlu_sums(model.weights.data(), tlu, batch.columns.data(), model.element_count, sums);
        for (int j = batch.next; j < batch.count; ++j) batch.sums[j * lanes + tlu] = sums[j];
    }
}
