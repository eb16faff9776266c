/*
 * Checks parse_options against a table of argument lists, comparing the action, path and message
 * of each result. A row therefore also shows that fields the arguments did not touch kept their
 * defaults.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Options, ThePlotHelpAndVersionTheFirstOfThemDecides) {
    using action = program_options::action;
    struct Case {
        std::vector<const char*> args;
        action what;
        const char* plot;
        const char* message;
    };
    const char* needs = "drell: --plot needs a file name (see drell --help)";
    // Order matters in the last two rows: --version returns before the bare --plot is looked at,
    // and a path read before --help stays in the result.
    const Case cases[] = {
        {{}, action::run, "", ""},
        {{"--plot=run.svg"}, action::run, "run.svg", ""},
        {{"--plot", "a & b.svg"}, action::run, "a & b.svg", ""},
        {{"--plot=one.svg", "--plot=two.svg"}, action::run, "two.svg", ""},
        {{"--plot", "--help"}, action::run, "--help", ""},  // the next argument, whatever it is
        {{"--plotting", "-p", "x.svg"}, action::run, "", ""},
        {{"--plot="}, action::refused, "", needs},
        {{"--plot"}, action::refused, "", needs},
        {{"--version", "--plot"}, action::version, "", ""},
        {{"--plot", "p.svg", "--help", "--version"}, action::help, "p.svg", ""},
    };
    for (const Case& c : cases) {
        // Parsing starts at index 1, so without the program name a case's first argument would be
        // skipped.
        std::vector<const char*> argv{"drell"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        program_options options = parse_options(int(argv.size()), argv.data());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "no arguments");
        EXPECT_EQ(options.what, c.what);
        EXPECT_EQ(options.plot_path, c.plot);
        EXPECT_EQ(options.message, c.message);
    }
}

}  // namespace
