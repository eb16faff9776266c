#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/committee.h"
#include "threads/worker_pool.h"

/// Records held out of training, answered after passes to judge the model on records it
/// does not learn from.
struct validation_set {
    std::string name;
    int32_t element_count = 0;
    std::vector<float> values;   ///< (records, element_count) each image and the 0 after it
    std::vector<int16_t> codes;  ///< (records,) each code as the committees learn it
};

/// How the answers for a validation set came out.
struct validation_score {
    int64_t right = 0;
    int64_t records = 0;
};

/// Percent of the records answered right.
inline double accuracy_percent(const validation_score& v) {
    return v.records ? 100.0 * double(v.right) / double(v.records) : 0.0;
}

/// Reads the whole validation file `name` for `model` (sized already); aborts when it cannot
/// be opened, has no readable header, does not have the model's sizes, holds no record or
/// does not fit in `memory_budget` bytes (0: a quarter of physical memory).
void load_validation(const std::string& name, const committee_model& model, uint64_t memory_budget,
                     validation_set* set);

/// What one thread answering records needs beside the model, sized once: a batch's images
/// and sums, and the response each record's votes and bits are taken into.
struct answer_scratch {
    std::vector<float> columns;  ///< (element_count - 1, batch_images)
    std::vector<float> sums;     ///< (batch_images, groups * group_lanes)
    committee_response response;
};

/// The threads that answer records beside the calling one, and each thread's scratch: kept from
/// one validation to the next, the threads asleep between them.
struct answerers {
    std::vector<answer_scratch> scratch;  ///< the calling thread's first
    worker_pool pool;
};

/// Threads for answering `records` records of `model`: `asked` (from --threads) when not 0,
/// else as many as pay for the whole work, one core left free.
int validation_threads(const committee_model& model, int asked, size_t records);

/// Answers every record of `set` with the batch kernel, batch_images records in one sweep over
/// the weights, the records shared among `threads` threads (those of `a`, started as needed);
/// with `known_only` each answer is the known code nearest the votes. The model is only read.
validation_score validate(const committee_model& model, const validation_set& set, bool known_only,
                          int threads, answerers* a);
