#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "training.h"

// Committees never share a weight, and a committee's corrections depend on its own sums alone:
// a pass can be made committee by committee, each on a copy of its own weights on a thread of
// its own, and what the pass prints and counts merged afterwards in record order, to the same
// bytes as the whole model's pass. A pass that ends at its first missed record (-o) ties the
// committees together and is made the usual way.

/// What one committee trained alone did over some records, for the merge.
struct committee_log {
    struct correction {
        int tlu;  ///< within the committee
        float coefficient;
        uint32_t maxima_end;  ///< end of its new largest magnitudes in `maxima`
    };
    uint32_t record = 0;               ///< the pass's index of the record being trained
    std::vector<uint32_t> missed;      ///< the records it answered wrong, in order
    std::vector<uint32_t> missed_end;  ///< the end of each one's corrections
    std::vector<correction> corrections;
    /// Each magnitude of its own weights larger than all before it, from the model's largest at
    /// the pass's start on: those also larger than the model's largest when met, in record and
    /// committee order, are the model's new maxima.
    std::vector<float> maxima;
};

/// Notes a correction of TLU `j` by `c`, the committee's largest magnitude having been
/// `maxel_before`.
void log_correction(trainer& t, int j, float c, float maxel_before);

/// Notes that the current record was answered wrong, once its corrections are noted.
void log_missed(trainer& t);

/// The committees' own copies, kept from pass to pass.
struct committee_lanes;

/// Threads a pass committee by committee runs on: none (0) when this pass of `t` is made the
/// usual way, because only that way gives the same bytes, or it paid better: the first pass
/// that can go committee by committee does, the next one the usual way, and the faster way a
/// record makes the rest.
int lane_threads(trainer& t);

/// Notes how long the pass just made took, from `started`, `threads` as lane_threads gave.
void note_pass_time(trainer& t, int threads, std::chrono::steady_clock::time_point started);

/// Makes the pass just started committee by committee on the `threads` threads lane_threads
/// gave (the training thread one of them, and merging), over the records the cache holds in the
/// pass's order, or fewer when an interrupt cuts it short; then the model holds the moved weights
/// and the state the counts.
void make_pass_by_committee(trainer& t, int threads);
