/*
 * Turns the command line into a program_options value and holds the fixed help and version texts.
 * The arguments are walked once from left to right: help, version and a refusal return at once,
 * while a plot path is stored and the walk goes on, so a later path replaces it.
 */
#include "options.h"

#include <cstring>

const char help_text[] =
    "Usage: drell [--plot=FILE.svg] [--help | --version]\n"
    "Back-propagation on a 6-3-7 network: Little Red Riding Hood learns how to react to\n"
    "the Wolf, Grandma and the Woodcutter, then to any character you describe. The\n"
    "dialogue runs on standard input and output; other arguments are ignored.\n"
    "\n"
    "--plot=FILE  after every Learn and Recognize, draw the errors so far and the\n"
    "             network in FILE, an SVG picture\n"
    "--help       print this text and exit\n"
    "--version    print the version and exit\n";

const char version_text[] = "drell (classic-nets) " CLASSIC_NETS_VERSION "\n";

program_options parse_options(int argc, const char* const* argv) {
    program_options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            options.what = program_options::action::help;
            return options;
        }
        if (std::strcmp(arg, "--version") == 0) {
            options.what = program_options::action::version;
            return options;
        }
        const char* value = nullptr;
        // 7 is the length of "--plot=". In the two-word form ++i consumes the file name, so
        // "--plot --help" names a file and does not ask for help.
        if (std::strncmp(arg, "--plot=", 7) == 0)
            value = arg + 7;
        else if (std::strcmp(arg, "--plot") == 0 && i + 1 < argc)
            value = argv[++i];
        else if (std::strcmp(arg, "--plot") != 0)
            continue;  // not an option of ours
        // "--plot=" leaves value at the terminating zero and a trailing "--plot" leaves it null;
        // both are refused.
        if (value == nullptr || *value == '\0') {
            options.what = program_options::action::refused;
            options.message = "drell: --plot needs a file name (see drell --help)";
            return options;
        }
        options.plot_path = value;
    }
    return options;
}
