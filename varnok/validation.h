#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "committee.h"
#include "training_batch.h"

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

/// Answers every record of `set` with batch_images at a time in one sweep over the weights,
/// on `batch`'s threads, as training does; with `known_only` each answer is the known code
/// nearest the votes. Overwrites the model's votes and output bits.
validation_score validate(training_batch& batch, committee_model& model, const validation_set& set,
                          bool known_only);
