/*
 * Checks parse_options through tables of argument lists, each row giving the expected action,
 * values and message. The parse helper adds the program name, so the rows hold just what a user
 * would type. Between them the tables pin down which argument wins when several compete, the exact
 * wording of refusals, and that the help text lists the options in a fixed form.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The vector is taken by value, so the insertion at the front leaves the caller's table row as it
// was. parse_options starts at index 1; without the added name it would skip the first real
// argument.
program_options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "assocmem");
    return parse_options(static_cast<int>(args.size()), args.data());
}

using action = program_options::action;

TEST(Options, DelayHelpAndVersion) {
    const struct {
        std::vector<const char*> args;
        action what;
        // Expected even where the action is help or version: "--delay=3 --version" still carries
        // 3, because the value was stored before the reading stopped.
        int pause_ms;
    } cases[] = {
        {{}, action::run, default_frame_pause_ms},
        {{"--delay=0"}, action::run, 0},
        {{"--delay=400"}, action::run, 400},
        {{"--delay", "60000"}, action::run, 60000},
        {{"--delay=10", "--delay=20"}, action::run, 20},                    // the last one counts
        {{"x", "-d", "--delayed=5", "--delay=7", "more"}, action::run, 7},  // the rest ignored
        {{"--delay=7", "--", "--delay=9", "--help"}, action::run, 7},       // no options after --
        {{"--help", "--version"}, action::help, default_frame_pause_ms},
        {{"--delay=3", "--version", "--help"}, action::version, 3},
    };
    for (const auto& c : cases) {
        program_options options = parse(c.args);
        // The whole list labels a failure, since the first row has no arguments and args[0] would
        // not exist there.
        std::string shown;
        for (const char* arg : c.args) shown += std::string(arg) + " ";
        EXPECT_EQ(options.what, c.what) << shown;
        EXPECT_EQ(options.frame_pause_ms, c.pause_ms) << shown;
        EXPECT_EQ(options.message, "") << shown;
    }
}

TEST(Options, BadDelayIsRefusedWithItsValue) {
    // The part that the bad values share, up to the opening quote; each row adds the value as
    // typed, the closing quote and the hint. An empty value therefore shows as two quotes side by
    // side.
    const std::string needs =
        "assocmem: --delay needs a whole number of milliseconds from 0 to 60000, not '";
    const struct {
        std::vector<const char*> args;
        std::string message;
    } cases[] = {
        {{"--delay="}, needs + "' (see assocmem --help)"},
        {{"--delay=-5"}, needs + "-5' (see assocmem --help)"},
        {{"--delay=1.5"}, needs + "1.5' (see assocmem --help)"},
        {{"--delay=60001"}, needs + "60001' (see assocmem --help)"},
        {{"--delay=99999999999999999999"}, needs + "99999999999999999999' (see assocmem --help)"},
        {{"--delay", "fast"}, needs + "fast' (see assocmem --help)"},
        {{"--delay"}, "assocmem: --delay needs a value (see assocmem --help)"},
        {{"--delay=x", "--help"}, needs + "x' (see assocmem --help)"},  // the first one decides
    };
    for (const auto& c : cases) {
        program_options options = parse(c.args);
        // Using args[0] as the label needs at least one argument in each row, which holds for this
        // table.
        EXPECT_EQ(options.what, action::refused) << c.args[0];
        EXPECT_EQ(options.message, c.message) << c.args[0];
    }
}

TEST(Options, HelpNamesEveryOptionAtTheStartOfALine) {
    const std::string help = help_text;
    // The leading newline ties a name to the start of a line, so a mention in the usage line or
    // inside a sentence does not count. The trailing space or "=MS " keeps a longer option name
    // from matching.
    for (const char* name : {"\n--delay=MS ", "\n--help ", "\n--version "})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    EXPECT_EQ(std::string(version_text), "assocmem (classic-nets) " CLASSIC_NETS_VERSION "\n");
}

}  // namespace

namespace {

TEST(Options, PlotTakesAFileName) {
    const struct {
        std::vector<const char*> args;
        action what;
        // Empty in the refused and help rows, where no path has been stored.
        const char* plot;
        std::string message;
    } cases[] = {
        {{"--plot=bam.svg"}, action::run, "bam.svg", ""},
        {{"--plot", "--delay=5"},
         action::run,
         "--delay=5",
         ""},  // the next argument, whatever it is
        {{"--plot=a.svg", "--plot", "b <&>.svg"}, action::run, "b <&>.svg", ""},
        {{"--plot="},
         action::refused,
         "",
         "assocmem: --plot needs a file name (see assocmem --help)"},
        {{"--plot"},
         action::refused,
         "",
         "assocmem: --plot needs a file name (see assocmem --help)"},
        {{"--help", "--plot"}, action::help, "", ""},
    };
    for (const auto& c : cases) {
        program_options options = parse(c.args);
        EXPECT_EQ(options.what, c.what) << c.args[0];
        // plot_path is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(options.plot_path, c.plot) << c.args[0];
        EXPECT_EQ(options.message, c.message) << c.args[0];
    }
    EXPECT_NE(std::string(help_text).find("\n--plot=FILE "), std::string::npos);
}

}  // namespace
