#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "io/pattern_reader.h"
#include "model/committee.h"
#include "model/known_codes.h"
#include "output/pictures.h"
#include "output/progress.h"
#include "output/validation.h"
#include "threads/interrupts.h"
#include "training/best_pass.h"
#include "training/events.h"
#include "training/learning_rule.h"
#include "training/run_settings.h"
#include "training/training_batch.h"
#include "training/training_log.h"

/// Counters of the training phase, whole-run unless said otherwise.
struct training_state {
    int64_t pass_count = 0;
    int64_t missed = 0;   ///< records of the current pass with a wrong bit
    int64_t widened = 0;  ///< records of the current pass whose margin --margin corrected
    int64_t misrecognitions = 0;
    int64_t adjustments = 0;
    bool pattern_wrong = false;
    int64_t previous_connections = 0;
    int64_t work = 0;              ///< multiply-adds so far, for a harness's work_limit
    interrupt_catcher interrupts;  ///< SIGINT and SIGTERM while the passes run
    bool pass_cut = false;         ///< an interrupt ended the last pass before its end
    std::chrono::steady_clock::time_point started{};  ///< just before the first pass
    int64_t first_pass = 0;                           ///< passes the model had made before this run
    bool pass_validated = false;  ///< the last pass was answered on the validation set
    validation_score validated;   ///< and so it came out
    best_pass best;               ///< the best validated pass of this run
    code_set seen_codes;          ///< the codes of the records trained on
};

struct committee_copies;

/// Everything one training run reads and writes, handed to each step; the scratch of the
/// steps is its own.
struct trainer {
    trainer(const run_settings& s, committee_model& m, pattern_reader& r, training_state& st,
            FILE* o)
        : settings(s),
          model(m),
          reader(r),
          state(st),
          out(o),
          method{s.increment, s.absolute, s.lambda},
          log(o, s) {
        log.maxel = m.maxel;
        if (!m.weights.empty()) size_response(m, &response);
    }
    const run_settings& settings;
    committee_model& model;
    pattern_reader& reader;
    training_state& state;
    FILE* out;
    correction_method method;        ///< how a wrong committee's TLUs are corrected
    training_log log;                ///< every line training writes
    training_events* events = &log;  ///< where the passes report: the log, or a committee's
                                     ///< record of its own for the merge
    committee_response response;     ///< the current record's answer
    pattern_record parsed;           ///< where a record the reader does not keep is parsed
    training_record record;          ///< the current record; its image is the pattern trained on
    training_batch batch;            ///< sums formed ahead for the next records
    std::vector<int> choice_order;   ///< the correction planners' scratch
    std::vector<correction_step> corrections;  ///< the corrections of a wrong committee, in turn
    std::vector<float> maxel_steps;  ///< each new largest magnitude of a correction, for its log
    progress_display* progress = nullptr;        ///< --quiet's progress lines, or null
    const validation_set* validation = nullptr;  ///< --validation's records, or null
    varnok_pictures* pictures = nullptr;         ///< where the learning curve goes, or null
    answerers answering;                         ///< the validation threads and their scratch
    std::function<void()> before_pass;           ///< called before each pass, when set
    std::shared_ptr<committee_copies> copies;  ///< the committees' own copies, once passes use them
};
