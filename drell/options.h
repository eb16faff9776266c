#pragma once
#include <string>

/// What the command line asks for. Arguments other than the options are ignored.
struct program_options {
    enum class action { run, help, version, refused };
    action what = action::run;
    std::string plot_path;  ///< --plot: the picture to keep rewriting, or empty
    std::string message;    ///< why the command line was refused
};

/// Reads --plot=FILE (or --plot FILE), --help and --version; the first --help or
/// --version, or the first --plot without a file, decides.
program_options parse_options(int argc, const char* const* argv);

/// The text of --help: the usage line, then one line an option, starting with its name.
extern const char help_text[];

/// The text of --version.
extern const char version_text[];
