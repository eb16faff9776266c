#pragma once

#include <cstdint>

#include "model/committee.h"
#include "output/validation.h"

/// The best validated pass so far, and the passes since it that --patience counts.
struct best_pass {
    int64_t pass = 0;  ///< 0: no pass validated yet
    validation_score score;
    int64_t since = 0;       ///< validated passes after it, none better
    aligned_floats weights;  ///< with --keep-best: the weights after that pass
    float maxel = 0;         ///< and its maxel
};

/// Notes the validation of pass `pass`: a better score than the best so far (strictly, so
/// the earliest of equals stays) makes it the best, copying the model's weights when `keep`.
void note_validated_pass(best_pass& best, int64_t pass, const validation_score& score,
                         const committee_model& model, bool keep);

/// The model of the best pass again: its weights, maxel, pass count and history.
void restore_best(const best_pass& best, committee_model& model);
