#pragma once

#include <cstdint>
#include <string>

/// What the command line asks of a run; filled once, then only read.
struct run_settings {
    std::string pattern_file_name;
    std::string remember_file_name;  ///< empty: no recognition phase
    int16_t tlus_per_committee = 0;
    int16_t increment = 0;  ///< fixed-increment correction; 0 means off
    bool absolute = false;
    float lambda = 0;  ///< fractional correction; 0 means off
    int16_t log_level = 0;
    bool start_over = false;
    bool remember_name_missing = false;  ///< the last -q named no file ("-q distorted")

    // Set by the long options; with none given the run is the classic one.
    enum class info_request { none, help, version };
    info_request info = info_request::none;  ///< --help or --version, the first one given
    int64_t max_passes = 0;                  ///< --max-passes; 0: until a clean pass
    std::string save_model_name;             ///< --save-model; empty: not saved
    std::string load_model_name;             ///< --load-model; empty: fixed initial weights
    std::string score_file_name;             ///< --score; empty: no scoring
    std::string predictions_file_name;       ///< --predictions; empty: not written
    bool quiet = false;                      ///< --quiet: progress on standard error
    int threads = 0;      ///< --threads; 0: the machine's cores, at most as many as pay
    bool classic = true;  ///< no long option given: every output as the classic program's
    std::string validation_file_name;  ///< --validation; empty: no held-out records
    int64_t validate_every = 1;        ///< --validate-every: passes between validations
    bool validate_every_given = false;
    bool keep_best = false;  ///< --keep-best: the model of the best validated pass is kept
    int64_t patience = 0;    ///< --patience; 0: no early stop
    bool shuffle = false;    ///< --shuffle: each pass takes the records in a new order
    int64_t shrink = 0;      ///< --shrink: pass P + 1 corrects by half, and so on; 0: off
    int64_t margin = 0;      ///< --margin: votes a right committee must win by; 0: off
    uint64_t shuffle_seed = 0;
    bool known_codes = false;           ///< --known-codes: every answer a code of the data
    std::string class_names_file_name;  ///< --class-names; empty: codes as numbers
    std::string code_book_file_name;    ///< --code-book; empty: the model's book, if any
    std::string plot_file_name;         ///< --plot: the learning curve; empty: not drawn
    std::string templates_file_name;    ///< --templates: every TLU's weights; empty: not drawn
    std::string confusion_file_name;    ///< --confusion: --score's matrix; empty: not drawn

    // Not reachable from the command line: bounds a test or fuzz harness sets.
    uint64_t memory_budget = 0;  ///< bytes the model may take; 0: a quarter of physical memory
    uint64_t cache_budget = 0;   ///< bytes the cached records and their sums may take, when
                                 ///< not 0; else the memory budget (a harness sets it)
    int64_t pass_limit = 0;      ///< passes before training gives up; 0: no limit
    int64_t work_limit = 0;      ///< multiply-adds before it gives up, checked after each
                                 ///< record; 0: no limit
    bool time_committee_passes = true;  ///< false: every pass that can be made committee by
                                        ///< committee is, on any threads and records, untimed
};
