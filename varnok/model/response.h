#pragma once

#include <cstdint>
#include <vector>

/// The committees' answer to one record: every TLU's sum, the votes and the bits.
/// The model is only read while it answers, so each thread that answers keeps one of these:
/// the trainer, each committee trained alone, each thread answering the validation records.
struct committee_response {
    float pattern_norm_sq = 0;          ///< of the image the corrections move by
    std::vector<float> sums;            ///< (groups * group_lanes,) the last sums
    std::vector<uint64_t> vote_bits;    ///< (ceil(groups / 4),) which of some sums vote +1
    std::vector<int16_t> votes;         ///< (committee_count,)
    std::vector<int16_t> output_bits;   ///< (committee_count,) 0 or 1
    std::vector<int16_t> desired_bits;  ///< (committee_count,) 0 or 1
};
