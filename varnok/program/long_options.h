#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "io/option_argument.h"
#include "training/run_settings.h"

/// What the file an option names is to the run.
enum class file_role { none, input, output };

/// One long option: "--name", "--name=value" or "--name value".
struct long_option {
    const char* name;        ///< without the leading "--"
    const char* value_name;  ///< shown in --help ("N", "FILE"); null: the option takes no value
    const char* help;        ///< the rest of its --help line
    const char* wanted;      ///< what a value must be, for the message when one is refused
                             ///< ("a whole number from 1 to 9"); null: every value is taken
    /// Applies the option (value null when it takes none); false when the value is refused.
    /// Null for an option that names a file: the name goes to `file`.
    bool (*apply)(run_settings& settings, const char* value);
    std::string run_settings::*file = nullptr;  ///< where the file's name goes, for one that names
    file_role role = file_role::none;           ///< what the file is to the run
    /// For an output opened before the work: how a fault found then names it ("model file").
    const char* checked_as = nullptr;
};

/// Every long option, in the order --help lists them.
std::span<const long_option> long_options();

/// Applies the long option argv[*index]; in the "--name value" form it takes the next
/// argument, whatever it is, and moves *index onto it. False, with the message naming the
/// option in `err`, when it is unknown, lacks its value, takes none or has one it refuses.
bool apply_long_option(run_settings& settings, int argc, const char* const* argv, int* index,
                       std::string* err);

/// Prints the --help block on the long options, one line each, starting with the option.
void print_long_options(FILE* out);

/// Prints the one line of --version.
void print_version(FILE* out);
