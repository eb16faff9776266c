#pragma once
#include <string>

/// Pause after each frame of a run when --delay is not given: a synchronous run
/// (4 frames) takes half a second, an asynchronous one (20 frames) 2.5 seconds.
constexpr int default_frame_pause_ms = 125;
constexpr int max_frame_pause_ms = 60000;

/// What the command line asks for. Arguments other than the options are ignored.
struct program_options {
    enum class action { run, help, version, refused };
    action what = action::run;
    int frame_pause_ms = default_frame_pause_ms;
    std::string plot_path;  ///< --plot: the picture to rewrite after each run and load, or empty
    std::string message;    ///< why the command line was refused
};

/// Reads --delay=MS (or --delay MS), --plot=FILE (or --plot FILE), --help and
/// --version; the first --help or --version, or the first bad --delay or --plot, decides.
program_options parse_options(int argc, const char* const* argv);

/// The text of --help: the usage line, then one line an option, starting with its name.
extern const char help_text[];

/// The text of --version.
extern const char version_text[];
