/*
 * Tests argument parsing, the settings check and the printed texts without opening a file. parse()
 * runs the real parser on a short argument list, and abort_message() turns what check_settings
 * throws into a string, so many cases shrink to rows of arguments and an expected value.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "program/test_support.h"

namespace {

run_settings parse(std::vector<const char*> args) {
    // The parser skips argv[0]; without a program name there the first real argument would be
    // lost.
    args.insert(args.begin(), "varnok");
    run_settings s;
    std::string refused;
    // EXPECT_TRUE records a refusal but goes on, so the settings filled up to that point are still
    // returned.
    EXPECT_TRUE(parse_arguments(s, static_cast<int>(args.size()), args.data(), &refused));
    return s;
}

std::string abort_message(const run_settings& s) {
    try {
        check_settings(s);
    } catch (const run_aborted& e) {
        return e.what();
    }
    // An empty string means that the settings were accepted.
    return "";
}

}  // namespace

TEST(FileNameRule, AddsPatOnlyWithoutADotAnywhere) {
    struct {
        const char* arg;
        const char* want;
    } cases[] = {
        {"digits", "digits.pat"},
        {"data.txt", "data.txt"},
        {"..\\set\\digits", "..\\set\\digits"},
        {"a.b/c", "a.b/c"},
    };
    // The third row keeps its name because of the dots in `..`, the fourth because of the one in
    // its directory: the search covers the whole path.
    for (const auto& c : cases) EXPECT_EQ(parse({"-t3", c.arg}).pattern_file_name, c.want);
}

TEST(ParseArguments, EachOptionSetsItsField) {
    run_settings s = parse({"-a", "-f0.25", "-l2", "-o", "-qrem", "-r4", "-t7", "train"});
    EXPECT_TRUE(s.absolute);
    // 0.25 is exact in binary, so comparing for equality leaves no rounding to allow for.
    EXPECT_EQ(s.lambda, 0.25f);
    EXPECT_EQ(s.log_level, 2);
    EXPECT_TRUE(s.start_over);
    EXPECT_EQ(s.remember_file_name, "rem");
    EXPECT_EQ(s.increment, 4);
    EXPECT_EQ(s.tlus_per_committee, 7);
    EXPECT_EQ(s.pattern_file_name, "train.pat");
}

TEST(ParseArguments, LetterCaseDoesNotMatterAndRestIsIgnoredForFlags) {
    run_settings s = parse({"-T5", "-Qx.dat", "-Axyz", "-Ojunk", "-L3", "-R2", "-F1.5"});
    EXPECT_EQ(s.tlus_per_committee, 5);
    EXPECT_EQ(s.remember_file_name, "x.dat");
    EXPECT_TRUE(s.absolute);
    EXPECT_TRUE(s.start_over);
    EXPECT_EQ(s.log_level, 3);
    EXPECT_EQ(s.increment, 2);
    EXPECT_EQ(s.lambda, 1.5f);
}

TEST(ParseArguments, LaterArgumentsOverrideEarlierOnes) {
    run_settings s = parse({"-t3", "one", "-t9", "-qa", "-q", "two.x", "-r1", "-r0"});
    // The values differ for each repeated option, so keeping the first one would show. `-q` after
    // `-qa` has to clear the name, and `-r0` has to replace 1 by 0.
    EXPECT_EQ(s.tlus_per_committee, 9);
    EXPECT_EQ(s.pattern_file_name, "two.x");
    EXPECT_EQ(s.remember_file_name, "");  // -q with nothing after it
    EXPECT_EQ(s.increment, 0);
}

TEST(ParseArguments, IgnoresUnknownLettersTheIOptionAndALoneDash) {
    run_settings s = parse({"-i4", "-z9", "-", "-t2"});
    EXPECT_EQ(s.increment, 0);
    EXPECT_EQ(s.tlus_per_committee, 2);
    EXPECT_EQ(s.pattern_file_name, "");
    EXPECT_FALSE(s.absolute);
    EXPECT_EQ(s.lambda, 0.0f);
}

TEST(ParseArguments, ValuesWithoutDigitsReadAsZeroAndWrapTo16Bits) {
    EXPECT_EQ(parse({"-tx"}).tlus_per_committee, 0);
    // 65537 is 65536 + 1, and only the 1 is left in 16 bits.
    EXPECT_EQ(parse({"-t65537"}).tlus_per_committee, 1);
    // The text after the letter is `-3`, so the second dash is the sign of the value.
    EXPECT_EQ(parse({"-r-3"}).increment, -3);
    EXPECT_EQ(parse({"-f"}).lambda, 0.0f);
    EXPECT_EQ(parse({"-l-1"}).log_level, -1);
}

TEST(CheckSettings, ReportsTheFirstMissingSettingInOrder) {
    struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{}, "pattern filename not specified!"},
        {{"-t3"}, "pattern filename not specified!"},
        {{"file"}, "number of TLUs per committee not specified!"},
        {{"file", "-t0"}, "number of TLUs per committee not specified!"},
        {{"file", "-tx"}, "number of TLUs per committee not specified!"},
        {{"file", "-t-2"}, "number of TLUs per committee not specified!"},
        {{"file", "-t1"}, ""},
    };
    // With no arguments both settings are missing, and the row expects the pattern file message,
    // the earlier check. `-t-2` shows that a negative count is refused like 0.
    for (const auto& c : cases) EXPECT_EQ(abort_message(parse(c.args)), c.message);
}

TEST(Usage, IsPrintedExactly) {
    std::string want =
        "VARNOK\nAn Adaptive Template Matching Image Categorizer\n\n"
        "usage:\tvarnok <options> filename[.ext]\n\n"
        "where:\tfilename -- is the input pattern file.\n\n"
        "options:\t-r##.# __ gives initialization radius.\n"
        "\t\t-t## -- gives number of TLU's per committee.\n"
        "\t\t  -o -- start over on error.\n"
        "choose one: -i## -- fixed increment correction, ## = incr.\n"
        "\t\t  -a -- absolute correction.\n"
        "\t\t-f##.# -- fractional correction, ##.# is lambda.\n"
        "\t\t -l# -- logging level: 0=least; 3=most.\n"
        "\t\t -q** -- filename of patterns to remember, ** is name.\n";
    // Compared as one string, so a changed tab or line end fails as a changed word does.
    EXPECT_EQ(capture(print_usage), want);
    EXPECT_EQ(capture(print_title),
              "\nVARNOK Ver. 0f 11/22/86 for PC-DOS 2.x+\t\tMODIFIED VERSION");
}
