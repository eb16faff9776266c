#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/committee.h"

// The learning rule: which TLUs of a wrong committee are corrected, by how much, and how
// their weights move. Nothing here keeps books or writes: the trainer does.

/// One correction of a wrong committee: TLU `tlu` (within the committee); `last`: no later
/// correction for this record moves that TLU.
struct correction_step {
    int tlu;
    bool last;
};

/// The |vote / 2| + 1 corrections of committee `i` from its sums and vote in `r`, each the TLU
/// choose_tlu gives then (each correction making its TLU's sum positive) -> `steps`; `order` is
/// scratch.
void plan_corrections(const committee_model& model, const committee_response& r, int i,
                      std::vector<int>* order, std::vector<correction_step>* steps);

/// The corrections that give committee `i`, whose bit in `r` is right, a vote of at least
/// `margin` for that bit (a bit 0 wants -margin or less): ceil((margin - |vote|) / 2) of the
/// TLUs voting against the bit, nearest 0 first (the lower index among equals), or all of them
/// when there are fewer; none when the vote has the margin -> `steps` (`order`: scratch).
void plan_margin_corrections(const committee_model& model, const committee_response& r, int i,
                             int64_t margin, std::vector<int>* order,
                             std::vector<correction_step>* steps);

/// TLU of committee `i` that voted with its sign and whose sum in `r` is nearest 0; TLU 0 when
/// none did.
int choose_tlu(const committee_model& model, const committee_response& r, int i);

/// The correction methods of the command line; the first that applies is used.
struct correction_method {
    int16_t increment = 0;  ///< fixed increment; 0: off
    bool absolute = false;
    float lambda = 0;  ///< fractional; 0: off
    float scale = 1;   ///< what the coefficient is multiplied by in this pass (--shrink)
};

/// Coefficient c of the first method that applies: fixed increment, absolute, fractional, for a
/// TLU whose sum was `sum` and an image of squared norm `norm_sq`, times the method's scale;
/// aborts when none applies.
float correction_coefficient(const correction_method& method, float sum, float norm_sq);

/// --shrink=P's scale of the corrections of pass `pass` (from 1): P / (P + pass - 1), so that
/// pass P + 1 corrects by half; 1 when `shrink` is 0 (off).
float shrink_scale(int64_t shrink, int64_t pass);

/// The recorded sum of a corrected TLU: as it votes after the correction.
inline float corrected_sum(float sum) {
    return sum * static_cast<float>(sign_of(sum));
}

/// weights w (element_count,) one at a time from `maxel` on -> `steps`: every magnitude
/// larger than all before it, in element order, as a correction met them.
void new_maxima(const float* w, size_t stride, int32_t element_count, float maxel,
                std::vector<float>* steps);
