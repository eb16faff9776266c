#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "best_pass.h"
#include "committee.h"
#include "interrupts.h"
#include "known_codes.h"
#include "pattern_reader.h"
#include "pictures.h"
#include "progress.h"
#include "run_settings.h"
#include "training_batch.h"
#include "validation.h"

/// Counters of the training phase, whole-run unless said otherwise.
struct training_state {
    int64_t pass_count = 0;
    int64_t missed = 0;  ///< records of the current pass with a wrong bit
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

struct committee_log;
struct committee_lanes;

/// Everything one training run reads and writes, handed to each step; the scratch of the
/// steps is its own.
struct trainer {
    trainer(const run_settings& s, committee_model& m, pattern_reader& r, training_state& st,
            FILE* o)
        : settings(s), model(m), reader(r), state(st), out(o) {}
    const run_settings& settings;
    committee_model& model;
    pattern_reader& reader;
    training_state& state;
    FILE* out;
    pattern_record parsed;           ///< where a record the reader does not keep is parsed
    training_record record;          ///< the current record; its image is the pattern trained on
    training_batch batch;            ///< sums formed ahead for the next records
    std::vector<int> choice_order;   ///< the TLUs correct_committee corrects, in turn
    std::vector<float> maxel_steps;  ///< each new largest magnitude of a correction, for its log
    progress_display* progress = nullptr;        ///< --quiet's progress lines, or null
    const validation_set* validation = nullptr;  ///< --validation's records, or null
    varnok_pictures* pictures = nullptr;         ///< where the learning curve goes, or null
    std::vector<answer_scratch> answering;       ///< the validation threads' scratch
    std::function<void()> before_pass;           ///< called before each pass, when set
    committee_log* log = nullptr;  ///< where a committee trained alone notes what it did, or null
                                   ///< to print it
    std::shared_ptr<committee_lanes> lanes;  ///< the committees' own copies, once passes use them
};

/// Reads the header, builds the committees, makes passes until one has no missed record,
/// then prints the statistics block: prepare_training, then run_training.
void train(trainer& t);

/// Reads the header and builds the committees, or with a loaded model checks the header
/// against its sizes.
void prepare_training(trainer& t);

/// Makes passes until one has no missed record, or --max-passes or an interrupt ends them,
/// then prints the statistics block.
void run_training(trainer& t);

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

/// The line of a missed record: its output bits and the desired ones, as codes.
void print_missed(FILE* out, const std::vector<int16_t>& output_bits,
                  const std::vector<int16_t>& desired_bits);

/// Prints the statistics block that follows the training time.
void print_statistics(const trainer& t);
