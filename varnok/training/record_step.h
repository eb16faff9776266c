#pragma once

#include "training/trainer.h"

// One record's step of training: its answer, and the corrections of the committees that
// answered it wrong.

/// Notes a record taken with `code`: the codes seen and the work of forming its sums.
void count_record(training_state& s, const committee_model& m, int16_t code);

/// Answers the current record and corrects each wrong committee, then forms again the sums
/// formed ahead of the corrected TLUs.
void train_record(trainer& t);

/// True, and the pass noted as cut short, when an interrupt came long enough ago to end the pass
/// under way before its end.
bool interrupt_cuts_pass(trainer& t);

/// Answers the current record, with sums formed ahead together with the next cached
/// records; true when some committee's bit is wrong.
bool answer_record(trainer& t);

/// Compares the bits of the current record with the desired ones and corrects each wrong
/// committee at once.
void check_pattern(trainer& t);

/// With --margin, corrects each committee whose bit of the current record is right but whose
/// vote wins by fewer than the margin, as plan_margin_corrections gives; true when it corrected
/// any.
bool widen_margins(trainer& t);

/// Makes |vote / 2| + 1 corrections of committee `i`, as plan_corrections gives them.
void correct_committee(trainer& t, int i);

/// Moves the weights of TLU `j` of committee `i` by -c times the current record's image, c as
/// the learning rule gives it, and reports the correction and each new largest magnitude.
/// `last`: no later correction for this record moves that TLU, so its sums of the records the
/// batch holds ahead are formed in the same sweep.
void correct_tlu(trainer& t, int i, int j, bool last = false);
