/*
 * Remembers the validated pass with the most right answers and winds a model back to it.
 */
#include "training/best_pass.h"

void note_validated_pass(best_pass& best, int64_t pass, const validation_score& score,
                         const committee_model& model, bool keep) {
    if (best.pass != 0 && score.right <= best.score.right) {
        ++best.since;
        return;
    }
    best.pass = pass;
    best.score = score;
    best.since = 0;
    if (keep) {
        best.weights = model.weights;
        best.maxel = model.maxel;
    }
}

void restore_best(const best_pass& best, committee_model& model) {
    // Needs a best noted with `keep`: otherwise empty weights replace the model's.
    model.weights = best.weights;
    model.maxel = best.maxel;
    model.passes = best.pass;
    // With best 6 of passes 1 to 8, entries 8 and 7 go.
    while (!model.history.empty() && model.history.back().pass > best.pass)
        model.history.pop_back();
}
