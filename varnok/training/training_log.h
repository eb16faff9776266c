#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/committee.h"
#include "training/best_pass.h"
#include "training/events.h"
#include "training/run_settings.h"

/// What training writes to the output, every line of it written here, with the thresholds
/// of -l and --quiet: the events of the passes as they come, then the pass lines, how
/// training stopped and the statistics block.
struct training_log final : training_events {
    training_log(FILE* out, const run_settings& settings);
    FILE* out;
    bool maxel_lines, lu_lines, missed_lines, pass_lines;
    /// The largest weight magnitude reported so far: a maximum replayed from a committee
    /// trained alone is new only above it. The model's own at the start of each pass.
    float maxel = 0;
    /// Whether anything of a record or a correction is printed: else only their counts matter.
    bool tells_records() const { return maxel_lines || lu_lines || missed_lines; }
    void new_maximum(float x) override;
    void corrected(int committee, int tlu, float coefficient) override;
    void missed(const std::vector<int16_t>& output, const std::vector<int16_t>& desired) override;
};

/// The pass line of pass `pass`, which missed `missed` records: the model's connections and how
/// many are new since `*connections` (then set to them), and the validation accuracy when it is
/// not negative.
void log_pass(training_log& log, int64_t pass, int64_t missed, const committee_model& model,
              int64_t* connections, double validation);

/// Why training stopped before a clean pass, when it did.
struct training_stop {
    enum class reason { clean, max_passes, signal, patience };
    reason why = reason::clean;
    int64_t limit = 0;  ///< --max-passes or --patience
    int signal = 0;
    bool pass_cut = false;            ///< the signal cut the last pass short
    int64_t missed = 0, records = 0;  ///< of the last pass
    const best_pass* best = nullptr;  ///< with --patience: the best validated pass
};

/// The line that tells why training stopped; none for a clean pass.
void log_stop(const training_log& log, const training_stop& stop);

/// The training time, `seconds`.
void log_completed(const training_log& log, long seconds);

/// Counts of a whole run, for the statistics block.
struct training_totals {
    int64_t passes = 0, patterns = 0, misrecognitions = 0, adjustments = 0;
    const best_pass* kept = nullptr;  ///< with --keep-best: the pass whose model is kept
};

/// The statistics block that follows the training time.
void log_statistics(const training_log& log, const committee_model& model,
                    const training_totals& totals);
