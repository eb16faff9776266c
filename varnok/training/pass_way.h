#pragma once

#include "training/trainer.h"

/// A way of making a pass over the training records, chosen once for each pass: the usual
/// way, record after record over the whole model, or committee by committee side by side.
/// Both report to the trainer's events in the usual way's order, to the same bytes.
struct pass_way {
    const char* name;
    /// Makes the pass just started on `threads` threads (as the plan gave them), to its end or
    /// until it ends early; then the model holds the moved weights and the state the counts.
    void (*make)(trainer& t, int threads);
};

/// The way a pass is made, and on how many threads.
struct pass_plan {
    const pass_way* way;
    int threads;
};
