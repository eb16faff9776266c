#include "training/usual_pass.h"

#include "training/record_step.h"

namespace {

// -o ends a pass at its first missed record.
bool pass_ends_early(trainer& t) {
    if (t.state.pattern_wrong && t.settings.start_over) return true;
    return interrupt_cuts_pass(t);
}

void make_usual_pass(trainer& t, int) {
    while (next_training_record(t.reader, t.parsed, &t.record)) {
        train_record(t);
        if (pass_ends_early(t)) break;
    }
}

}  // namespace

const pass_way usual_pass{"usual", make_usual_pass};
