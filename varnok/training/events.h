#pragma once

#include <cstdint>
#include <vector>

/// What training reports as it happens, in that order: the usual way's passes straight to the
/// training log, a committee trained alone to a record of its own that the merge of the
/// committees' passes replays into the log in the usual way's order.
struct training_events {
    virtual ~training_events() = default;
    /// Whether new_maximum is wanted: finding the new maxima costs a look at every moved weight.
    bool wants_maxima = false;
    /// Whether corrected is wanted: a record may make dozens of corrections, each reported.
    bool wants_corrections = true;
    /// A correction moved a weight to magnitude `x`, larger than every magnitude before it.
    virtual void new_maximum(float x) = 0;
    /// TLU `tlu` of committee `committee` was moved by `coefficient` times the image.
    virtual void corrected(int committee, int tlu, float coefficient) = 0;
    /// The current record was answered wrong, with the output bits `output` where `desired`
    /// was wanted (committee_count, each), once its corrections are reported.
    virtual void missed(const std::vector<int16_t>& output,
                        const std::vector<int16_t>& desired) = 0;
};
