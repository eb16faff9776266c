#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_words.h"

enum class data_command { none, help, version, from_idx, from_csv, from_libsvm, check, split };

/// Where a CSV row holds its label.
enum class label_place { first, last };

/// Everything the command line sets for one run.
struct data_settings {
    data_command command = data_command::none;
    std::vector<std::string> inputs;  ///< the command's file names, in order
    int32_t rows = 0;                 ///< --rows: 0 when not given
    int32_t columns = 0;              ///< --columns: 0 when not given
    label_place label = label_place::first;
    bool csv_header = false;  ///< the CSV's first line names the fields
    int32_t crop = 0;         ///< values cut off every edge
    int32_t pool = 0;         ///< block size of the mean; 0: no pooling
    int64_t skip = 0;         ///< records passed over first
    int64_t count = -1;       ///< records taken; -1: all that follow
    int32_t committees = 0;   ///< 0: the fewest bits that hold the largest label
    bool images_only = false;
    std::string labels_file;             ///< empty: no labels file
    std::string output_file;             ///< empty: standard output
    std::string holdout_text;            ///< --holdout as given: "P%" or a count; empty: not given
    double holdout_percent = -1;         ///< of --holdout=P%; -1: a count was given
    int64_t holdout_count = 0;           ///< of --holdout=N
    uint64_t seed = 0;                   ///< --seed: which records a split holds out
    std::string validation_output_file;  ///< --validation-output: a split's held-out records
    code_choice codes = code_choice::binary;  ///< --codes
    bool codes_given = false;                 ///< --codes was given
    std::string code_book_file;               ///< --code-book, or the output's name with .codes
    std::string class_names_file;             ///< --class-names: the names in the code book
    std::string codes_of_file;                ///< --codes-of: the book whose words the labels take
};

/// Fills `settings` from the arguments after the program name; false with a message on a
/// usage error.
bool parse_data_arguments(const std::vector<std::string>& args, data_settings& settings,
                          std::string* error);

/// The text of --help.
extern const char* const data_help_text;
