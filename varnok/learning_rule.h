#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "training.h"

// The learning rule: which TLUs of a wrong committee are corrected, by how much, and how
// their weights move.

/// Makes |vote / 2| + 1 corrections of committee `i`, each of the TLU choose_tlu gives then.
void correct_committee(trainer& t, int i);

/// TLU of committee `i` that voted with its sign and whose recorded sum is nearest 0;
/// TLU 0 when none did.
int choose_tlu(const committee_model& model, int i);

/// Coefficient c of the first method that applies: fixed increment, absolute, fractional.
float correction_coefficient(const trainer& t, int i, int j);

/// Moves the weights of TLU `j` of committee `i` by -c times the current record's image, and
/// at log levels other than 0 prints each new largest magnitude as it arose. `last`: no later
/// correction for this record moves that TLU, so its sums of the records the batch holds
/// ahead are formed in the same sweep.
void correct_tlu(trainer& t, int i, int j, bool last = false);

/// Moves the weights of TLU `tlu` by -c times the current record's image, one at a time,
/// keeping the model's largest magnitude.
void move_weights(trainer& t, size_t tlu, float c);

/// weights w (element_count,) one at a time from `maxel` on -> `steps`: every magnitude
/// larger than all before it, in element order, as a correction met them.
void new_maxima(const float* w, size_t stride, int32_t element_count, float maxel,
                std::vector<float>* steps);
