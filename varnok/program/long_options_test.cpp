/*
 * Tests the long options at two levels. The first group feeds argument lists to parse_arguments,
 * or strings to parse_count, and looks at the settings, the refusal message or the number. The
 * second runs the whole program on files in the fixture's directory and compares exit code, output
 * and error text. Tests that walk the option table take in new rows without being changed.
 */
#include "program/long_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "io/numbers.h"
#include "program/command_line.h"
#include "program/test_support.h"

namespace {

// An empty `refused` means that the arguments were accepted.
struct parsed {
    run_settings settings;
    std::string refused;
};

parsed parse(std::vector<const char*> args) {
    // parse_arguments expects the program's name in front, as main gets it. The list is taken by
    // value so that it can be put in here.
    args.insert(args.begin(), "varnok");
    parsed p;
    bool taken =
        parse_arguments(p.settings, static_cast<int>(args.size()), args.data(), &p.refused);
    // Checked on every call, so callers need only look at the message: success must leave it empty
    // and failure must fill it.
    EXPECT_EQ(taken, p.refused.empty());
    return p;
}

// `out` with `added` put after the arguments of its "Invoked By:" line.
std::string replace_invoked(std::string out, const std::string& added) {
    // Finds the end of the "Invoked By:" line, which the element type line follows. `added` must
    // bring its own leading space. Without that line the position is npos and insert throws, which
    // fails the test.
    size_t end = out.find("\nelement type");
    return out.insert(end, added);
}

}  // namespace

// A count of 0 or an empty name in a row is a setting that nothing has touched. In the row with
// "--save-model", "-t7", the option swallows "-t7" as its file name, so the TLU count stays 0. The
// row with "a=b" shows that only the first "=" separates name from value.
TEST(LongOptions, BothFormsMixedWithClassicOptions) {
    struct {
        std::vector<const char*> args;
        int64_t max_passes;
        const char* save;
        const char* pattern_file;
        int tlus;
    } cases[] = {
        {{"-t7", "--max-passes=3", "-a", "digits"}, 3, "", "digits.pat", 7},
        {{"-t7", "--max-passes", "3", "digits"}, 3, "", "digits.pat", 7},
        {{"--max-passes", "3", "--max-passes=12", "digits", "-t2"}, 12, "", "digits.pat", 2},
        {{"--save-model", "digits", "-t7"}, 0, "digits", "", 7},  // the value is no file name
        {{"--save-model=m", "--save-model", "-t7"}, 0, "-t7", "", 0},
        {{"--save-model=a=b", "x"}, 0, "a=b", "x.pat", 0},
        {{"-", "--", "-t1", "--quiet", "f.x"}, 0, "", "f.x", 1},  // "--" stays ignored
    };
    for (const auto& c : cases) {
        parsed p = parse(c.args);
        EXPECT_EQ(p.refused, "") << c.args[0];
        EXPECT_EQ(p.settings.max_passes, c.max_passes) << c.args[0];
        EXPECT_EQ(p.settings.save_model_name, c.save) << c.args[0];
        // A pattern file name without an extension gets ".pat", so "digits" becomes "digits.pat",
        // while "f.x" stays as it is.
        EXPECT_EQ(p.settings.pattern_file_name, c.pattern_file) << c.args[0];
        EXPECT_EQ(p.settings.tlus_per_committee, c.tlus) << c.args[0];
    }
    parsed p = parse({"--load-model=in", "--score", "s.pat", "--predictions=p", "--quiet", "-qr"});
    EXPECT_EQ(p.settings.load_model_name, "in");
    EXPECT_EQ(p.settings.score_file_name, "s.pat");  // taken as given, no ".pat" rule
    EXPECT_EQ(p.settings.predictions_file_name, "p");
    EXPECT_TRUE(p.settings.quiet);
    EXPECT_EQ(p.settings.remember_file_name, "r");
    // The thread count at both bounds, in both forms; the later one wins.
    struct {
        // The empty list shows the setting when no count is given: 0, a value that --threads
        // itself refuses. "07" is read as decimal 7.
        std::vector<const char*> args;
        int threads;
    } counts[] = {{{}, 0},
                  {{"--threads=1"}, 1},
                  {{"--threads", "1024"}, 1024},
                  {{"--threads=3", "--threads=07"}, 7}};
    for (const auto& c : counts) {
        parsed t = parse(c.args);
        EXPECT_EQ(t.refused, "");
        // The empty list has no first argument to label a failure with, hence "none".
        EXPECT_EQ(t.settings.threads, c.threads) << (c.args.empty() ? "none" : c.args[0]);
    }
}

// Messages are compared in full, as users see them. "--bogus=3" is reported without its value, and
// a --help behind it doesn't rescue the run. "--max-passes", "-3" shows that the next argument is
// taken as the value even with a dash in front, and 2147483648 is the first number above the
// bound. "--help=" counts as giving a value, though an empty one.
TEST(LongOptions, RefusedOnesAreNamed) {
    struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus!"},
        {{"-t7", "--bogus=3", "--help"}, "unknown option --bogus!"},
        {{"--Quiet"}, "unknown option --Quiet!"},
        {{"--max"}, "unknown option --max!"},  // no abbreviations
        {{"---quiet"}, "unknown option ---quiet!"},
        {{"--max-passes"}, "option --max-passes needs a value!"},
        {{"--max-passes="}, "option --max-passes needs a value!"},
        {{"--save-model"}, "option --save-model needs a value!"},
        {{"--score", ""}, "option --score needs a value!"},
        {{"--quiet=yes"}, "option --quiet takes no value!"},
        {{"--help="}, "option --help takes no value!"},
        {{"--max-passes=0"},
         "option --max-passes needs a whole number from 1 to 2147483647, not '0'!"},
        {{"--max-passes", "-3"},
         "option --max-passes needs a whole number from 1 to 2147483647, not '-3'!"},
        {{"--max-passes=+3"},
         "option --max-passes needs a whole number from 1 to 2147483647, not '+3'!"},
        {{"--max-passes=3x"},
         "option --max-passes needs a whole number from 1 to 2147483647, not '3x'!"},
        {{"--max-passes=2147483648"},
         "option --max-passes needs a whole number from 1 to 2147483647, not '2147483648'!"},
        {{"--threads=0"}, "option --threads needs a whole number from 1 to 1024, not '0'!"},
        {{"--threads", "1025"},
         "option --threads needs a whole number from 1 to 1024, not '1025'!"},
        {{"--threads=-1"}, "option --threads needs a whole number from 1 to 1024, not '-1'!"},
        {{"--threads=2.5"}, "option --threads needs a whole number from 1 to 1024, not '2.5'!"},
        {{"--threads"}, "option --threads needs a value!"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).refused, c.message) << c.args[0];
}

// The checks that no output replaces an input go by the table: every option that names a file
// says where its name goes and what the file is to the run.
TEST(LongOptions, EveryFileOptionNamesItsFieldAndRole) {
    // Counted so that the test can't pass on a table where no row is recognised as naming a file.
    int files = 0;
    for (const long_option& o : long_options()) {
        // The value name "FILE" is what marks such an option here, so a file option with another
        // value name would fail the next two checks.
        const bool names_file = o.value_name && std::string(o.value_name) == "FILE";
        EXPECT_EQ(o.file != nullptr, names_file) << o.name;
        EXPECT_EQ(o.role != file_role::none, names_file) << o.name;
        // Only an output is opened ahead of the work, so only an output may carry a name for that
        // check.
        if (o.checked_as) {
            EXPECT_EQ(o.role, file_role::output) << o.name;
        }
        // Comes after the role checks on purpose: options that name no file must also be seen to
        // have neither field nor role.
        if (!names_file) continue;
        ++files;
        // Kept in a variable because parse gets only a pointer into the string, which has to
        // outlive the call.
        const std::string arg = std::string("--") + o.name + "=some.file";
        parsed p = parse({arg.c_str()});
        // Reads back through the row's own member pointer, so no list of fields needs upkeep here.
        EXPECT_EQ(p.settings.*o.file, "some.file") << o.name;
    }
    EXPECT_GT(files, 0);
}

TEST(LongOptions, CountsAreDigitsWithinTheirRange) {
    // Starts at a value outside the ranges tested, so a call that succeeds without storing
    // anything is noticed.
    int64_t v = -1;
    EXPECT_TRUE(parse_count("2147483647", 1, INT32_MAX, &v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_TRUE(parse_count("007", 1, 9, &v));
    EXPECT_EQ(v, 7);
    // "10" is well formed and fails only for being above 9; the long row of nines wouldn't fit in
    // 64 bits at all. The others hold something besides digits, or nothing.
    for (const char* bad : {"", " 1", "1 ", "0x10", "1e3", "99999999999999999999999", "10"})
        EXPECT_FALSE(parse_count(bad, 1, 9, &v)) << bad;
    // Up to the largest bound, without overflow on the way.
    EXPECT_TRUE(parse_count("9223372036854775807", 0, INT64_MAX, &v));
    EXPECT_EQ(v, INT64_MAX);
    // The first is INT64_MAX + 1, so it goes wrong only at its last digit.
    for (const char* bad : {"9223372036854775808", "99999999999999999999"})
        EXPECT_FALSE(parse_count(bad, 0, INT64_MAX, &v)) << bad;
    // INT64_MAX / 2 is 4611686018427387903, one less than the number given. That number fits an
    // int64_t, so it must be the caller's bound that stops it.
    EXPECT_FALSE(parse_count("4611686018427387904", 0, INT64_MAX / 2, &v));
    // A single digit above a bound below 9.
    for (int64_t high = 0; high < 9; ++high)
        for (int digit = 0; digit <= 9; ++digit)
            EXPECT_EQ(parse_count(std::to_string(digit).c_str(), 0, high, &v), digit <= high)
                << digit << " of at most " << high;
}

// The tests below use relative file names, and the last one lists the whole directory, so they
// rely on the fixture to start each of them in an empty one.
class LongOptionRun : public in_temp_dir {};

TEST_F(LongOptionRun, HelpAndVersionAnswerAloneWithExitZero) {
    // --help comes first and wins over --version. No file called "absent" exists, so exit code 0
    // also shows that the pattern file isn't opened.
    program_result help = run_varnok({"-t7", "--help", "--version", "absent"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    std::string usage = capture(print_usage);
    // Has to stop the test on a mismatch, since the substr that follows throws when the output is
    // shorter than the usage text.
    ASSERT_EQ(help.out.substr(0, usage.size()), usage);
    std::string block = help.out.substr(usage.size());
    // 46 is the length of the expected heading, both line ends included.
    EXPECT_EQ(block.substr(0, 46), "\nlong options (--name=value or --name value):\n");
    for (const long_option& o : long_options()) {
        // Tied to the start of a line and to the character after the name, so neither a mention
        // inside another help text nor a longer name can pass for the option's own line.
        std::string line = std::string("\n  --") + o.name + (o.value_name ? "=" : " ");
        EXPECT_NE(block.find(line), std::string::npos) << o.name;
    }
    // The same two options the other way round, and now the version wins. The output is compared
    // whole: no title block may come with it.
    program_result version = run_varnok({"--version", "--help"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("varnok (classic-nets) ") + CLASSIC_NETS_VERSION + "\n");
}

TEST_F(LongOptionRun, RefusedOptionAbortsAfterTheTitleBlock) {
    // --max-passes takes "--quiet" as its value and refuses it. Parsing ends at this first fault,
    // so the unknown --frobnicate is never reported, though the "Invoked By:" line still repeats
    // all the arguments.
    program_result r = run_varnok({"-t7", "--max-passes", "--quiet", "--frobnicate"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "Aborting: option --max-passes needs a whole number from 1 to 2147483647, not "
              "'--quiet'!\n");
    EXPECT_EQ(r.out, capture(print_title) +
                         "\nInvoked By: -t7 --max-passes --quiet --frobnicate\nelement type is "
                         "ELTYPE\n");
    // Each argument is fine by itself; the combination is refused. Since there is no x.pat either,
    // the message shows that this check comes before the pattern file is opened.
    r = run_varnok({"-t1", "--predictions=p", "x"});
    EXPECT_EQ(r.err, "Aborting: option --predictions needs a remembering file (-q)!\n");
}

TEST_F(LongOptionRun, SavedModelLoadedAgainAnswersAsTheRunThatTrainedIt) {
    for (const char* name : {"digits.pat", "distorted.pat"})
        std::filesystem::copy_file(std::string(VARNOK_EXAMPLES) + "/" + name, name);
    program_result trained =
        run_varnok({"-t7", "-a", "-qdistorted", "digits", "--save-model=d.model"});
    // The same run without saving, as the yardstick for the output. Seconds are masked because
    // they differ from run to run.
    program_result classic = run_varnok({"-t7", "-a", "-qdistorted", "digits"});
    EXPECT_EQ(trained.code, 0);
    // Saving adds nothing to the output.
    EXPECT_EQ(mask_seconds(trained.out),
              replace_invoked(mask_seconds(classic.out), " --save-model=d.model"));
    // No -t and no pattern file: the sizes come from the model, and only the recognition phase is
    // run.
    program_result loaded = run_varnok({"--load-model=d.model", "-qdistorted"});
    EXPECT_EQ(loaded.code, 0);
    const std::string phase = "Now in the Recognition Phase:";
    // Compared from the phase heading on, since what stands before it, training or loading,
    // differs between the two runs.
    EXPECT_EQ(loaded.out.substr(loaded.out.find(phase)),
              trained.out.substr(trained.out.find(phase)));
    // The heading must follow the loading line directly, which leaves no room for a training pass
    // between them.
    EXPECT_NE(
        loaded.out.find("\nloaded model d.model: 4 committees of 7 TLUs, 7 x 5 images\n" + phase),
        std::string::npos);
    // Going on from it, training finds nothing left to learn; its passes count on from the 30
    // that made the model.
    program_result resumed = run_varnok({"--load-model=d.model", "-a", "digits"});
    EXPECT_NE(resumed.out.find("images\n\npass # 31\tmissed 0\tcons=895\tnew=0\n"),
              std::string::npos);
    EXPECT_NE(resumed.out.find("\nnumber of passes thru file: 31\n"), std::string::npos);
    EXPECT_NE(resumed.out.find("\nmaximum element magnitude:  11.000000\n"), std::string::npos);
}

TEST_F(LongOptionRun, ModelAndFilesThatDoNotFitAreRefusedBeforeTraining) {
    write_file("t.pat", "hdr 1 1 1\n1 0\n-2 1\n");
    write_file("wide.pat", "hdr 1 1 2\n1 1 0\n");
    write_file("r.pat", "1\n");
    // The rows below load this model of 3 TLUs per committee and 1 1 1 sizes, so going on without
    // it would make no sense.
    ASSERT_EQ(run_varnok({"-t3", "-r1", "--save-model=m.model", "t"}).code, 0);
    // Gives --save-model an existing path that can't be opened as a file.
    std::filesystem::create_directory("dir");
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--load-model=m.model", "-t2", "t"}, "-t does not match the model's TLUs per committee!"},
        {{"--load-model=m.model", "-t2"}, "-t does not match the model's TLUs per committee!"},
        {{"--load-model=m.model", "-r1", "wide"},
         "pattern file header does not match the model's sizes!"},
        {{"-t1", "-r1", "--save-model=absent/m.model", "t"},
         "can't write model file: No such file or directory!"},
        {{"-t1", "-r1", "--save-model=dir", "t"}, "can't write model file: Is a directory!"},
        {{"-t1", "-r1", "-qr", "--predictions=absent/p", "t"},
         "can't write predictions file: No such file or directory!"},
        {{"-t1", "-r1", "-qr", "--save-model=out", "--predictions=out", "t"},
         "options --save-model and --predictions name the same file!"},
    };
    for (const auto& c : cases) {
        program_result r = run_varnok(c.args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, std::string("Aborting: ") + c.message + "\n");
        // No pass line in the output means that the fault was found before any training was done.
        EXPECT_EQ(r.out.find("pass #"), std::string::npos) << c.message;
    }
    std::vector<std::string> left;
    // Walks into "dir" as well, so a file left in there would show up too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before comparing. The exact
    // list shows that the refused runs left nothing behind, such as the "out" that two options
    // named.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dir", "m.model", "r.pat", "t.pat", "wide.pat"}));
}
