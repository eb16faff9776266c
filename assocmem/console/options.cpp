/*
 * Turns the command line into one program_options value and holds the texts of --help and
 * --version. The arguments are read from left to right, so a later --delay or --plot replaces an
 * earlier one, while --help, --version and a bad value end the reading at once. Nothing is printed
 * here: a refusal travels back as an action with a finished message for the caller to show.
 */
#include "options.h"

#include <cstring>

const char help_text[] =
    "Usage: assocmem [--delay=MS] [--plot=FILE.svg] [--help | --version]\n"
    "A Bidirectional Associative Memory, full screen in a terminal of at least 80x25:\n"
    "teach it pattern pairs and watch it recall them. Other arguments are ignored.\n"
    "\n"
    "--delay=MS  pause MS ms after each frame of a run (0 to 60000, default 125)\n"
    "--plot=FILE after every run and load, draw xTy and the run's energy in FILE (SVG)\n"
    "--help      print this text and exit\n"
    "--version   print the version and exit\n";

const char version_text[] = "assocmem (classic-nets) " CLASSIC_NETS_VERSION "\n";

namespace {

// Digits only, within 0..max_frame_pause_ms.
bool parse_pause(const char* text, int* ms) {
    // Without this test an empty text, as from "--delay=", would skip the loop and count as 0.
    if (*text == '\0') return false;
    long value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
        // Tested after each digit, not at the end: value is at most 60000 before a step, so the
        // next is at most 600009 and a long row of digits cannot overflow.
        if (value > max_frame_pause_ms) return false;
    }
    *ms = static_cast<int>(value);
    return true;
}

// Starts from fresh options, so a pause or plot path read before the bad argument is dropped.
program_options refused(const std::string& why, const char* option = "--delay") {
    program_options options;
    options.what = program_options::action::refused;
    options.message = "assocmem: " + std::string(option) + " " + why + " (see assocmem --help)";
    return options;
}

}  // namespace

program_options parse_options(int argc, const char* const* argv) {
    program_options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;  // no options after it
        if (std::strcmp(arg, "--help") == 0) {
            options.what = program_options::action::help;
            return options;
        }
        if (std::strcmp(arg, "--version") == 0) {
            options.what = program_options::action::version;
            return options;
        }
        if (std::strncmp(arg, "--plot=", 7) == 0 || std::strcmp(arg, "--plot") == 0) {
            // "--plot" is six characters long, so arg[6] is either '=' or the ending null. The
            // separate form takes the next argument even if it looks like an option, and ++i keeps
            // the loop from reading it again.
            const char* path = arg[6] == '=' ? arg + 7 : i + 1 < argc ? argv[++i] : "";
            if (*path == '\0') return refused("needs a file name", "--plot");
            options.plot_path = path;
            continue;
        }
        const char* value;
        if (std::strncmp(arg, "--delay=", 8) == 0)
            value = arg + 8;
        else if (std::strcmp(arg, "--delay") == 0 && i + 1 < argc)
            value = argv[++i];
        else if (std::strcmp(arg, "--delay") == 0)
            return refused("needs a value");
        else
            continue;  // not an option of ours
        // The pause is written only on success, so no half-read number gets into the options.
        if (!parse_pause(value, &options.frame_pause_ms))
            return refused("needs a whole number of milliseconds from 0 to " +
                           std::to_string(max_frame_pause_ms) + ", not '" + std::string(value) +
                           "'");
    }
    return options;
}
