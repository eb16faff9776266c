/*
 * Tests the command line at two levels. The first test calls the parser directly and looks at the
 * fields it fills. The others run the whole program through run_varnok_data, so they also cover
 * the exit code and which stream a message goes to.
 */
#include "data_settings.h"

#include <gtest/gtest.h>

#include "data_test_support.h"

TEST(DataSettings, BothFormsOfAValueAndOptionsAnywhere) {
    data_settings s;
    std::string error;
    // The arguments mix --name value with --name=value and put the file between options. The
    // numbers mostly differ from one option to the next, so a value stored in the wrong field
    // would show.
    ASSERT_TRUE(
        parse_data_arguments({"from-csv", "--rows", "28", "f.csv", "--columns=28", "--label=last",
                              "--header", "--crop", "2", "--pool=2", "--skip=5", "--count", "10",
                              "--committees=4", "--images-only", "--labels=l", "--output", "o"},
                             s, &error))
        << error;
    EXPECT_EQ(s.command, data_command::from_csv);
    // One input proves that separate values such as 28 and 10 were taken by their options and not
    // as file names.
    EXPECT_EQ(s.inputs, std::vector<std::string>{"f.csv"});
    EXPECT_EQ(s.rows, 28);
    EXPECT_EQ(s.columns, 28);
    EXPECT_EQ(s.label, label_place::last);
    EXPECT_TRUE(s.csv_header);
    EXPECT_EQ(s.crop, 2);
    EXPECT_EQ(s.pool, 2);
    EXPECT_EQ(s.skip, 5);
    EXPECT_EQ(s.count, 10);
    EXPECT_EQ(s.committees, 4);
    EXPECT_TRUE(s.images_only);
    EXPECT_EQ(s.labels_file, "l");
    EXPECT_EQ(s.output_file, "o");
}

TEST(DataSettings, UsageErrorsExitWithTwoAndAMessage) {
    // Each case pairs the words after the program name with the bare message; the loop adds the
    // prefix and the closing hint. A usage error returns before the command runs, so names such as
    // f need no file behind them.
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"to-idx", "f"}, "unknown command 'to-idx'"},
        {{"from-idx", "i"}, "from-idx takes two files, IMAGES and LABELS, not 1"},
        {{"check"}, "check takes one file, not 0"},
        {{"check", "a", "b"}, "check takes one file, not 2"},
        {{"from-csv", "f", "--rows=2"}, "from-csv needs --rows and --columns"},
        {{"from-libsvm", "f", "--columns=2"}, "from-libsvm needs --rows and --columns"},
        {{"from-idx", "i", "l", "--rows=2"}, "option --rows does not go with from-idx"},
        {{"from-idx", "i", "l", "--header"}, "option --header does not go with from-idx"},
        {{"from-libsvm", "f", "--label=last"}, "option --label does not go with from-libsvm"},
        {{"check", "f", "--pool=2"}, "option --pool does not go with check"},
        {{"check", "f", "--rows=2", "--columns=2"},
         "check takes --rows and --columns together, and only with --images-only"},
        {{"check", "f", "--images-only", "--rows=2"},
         "check takes --rows and --columns together, and only with --images-only"},
        {{"from-idx", "i", "l", "--frobnicate"}, "unknown option --frobnicate"},
        {{"from-idx", "i", "l", "--pool"}, "option --pool needs a value"},
        {{"from-idx", "i", "l", "--images-only=yes"}, "option --images-only takes no value"},
        {{"from-idx", "i", "l", "--pool=0"},
         "--pool needs a whole number from 1 to 32767, not '0'"},
        {{"from-idx", "i", "l", "--pool=2x"},
         "--pool needs a whole number from 1 to 32767, not '2x'"},
        {{"from-idx", "i", "l", "--crop=-1"},
         "--crop needs a whole number from 0 to 16383, not '-1'"},
        {{"from-idx", "i", "l", "--count=0"}, "--count needs a whole number from 1 up, not '0'"},
        {{"from-idx", "i", "l", "--skip="}, "--skip needs a whole number from 0 up, not ''"},
        {{"from-idx", "i", "l", "--committees=32768"},
         "--committees needs a whole number from 1 to 32767, not '32768'"},
        {{"from-csv", "f", "--rows=1", "--columns=1", "--label=middle"},
         "--label is first or last, not 'middle'"},
        {{"from-idx", "i", "l", "--output="}, "--output needs a file name"},
        {{"from-idx", "i", "l", "--output=x", "--labels=x"},
         "--labels and --output name the same file"},
        {{"from-csv", "f", "--rows=1", "--columns=1", "--output=x", "--labels=./x"},
         "--labels and --output name the same file"},
        {{"split", "f", "--holdout=1", "--output=t.pat", "--validation-output=./t.pat"},
         "--output and --validation-output name the same file"},
    };
    // The message is attached to the exit code check, because a failure inside the loop would not
    // otherwise tell which case it was.
    for (const auto& c : cases) {
        data_run r = run_varnok_data(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        // The whole error text is compared, so a second message or a changed hint fails as well.
        EXPECT_EQ(r.err,
                  std::string("varnok-data: ") + c.message + "\nTry 'varnok-data --help'.\n");
        // Standard output must stay empty, since it is where a pattern would go when no --output
        // is given.
        EXPECT_EQ(r.out, "");
    }
}

TEST(DataSettings, HelpAndVersionWinOverEverythingElse) {
    // Both the unknown option and the missing files would be usage errors, yet --version stands
    // last and still wins, because it is looked for before the other words are judged.
    data_run r = run_varnok_data({"from-idx", "--bogus", "--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("varnok-data (classic-nets) ") + CLASSIC_NETS_VERSION + "\n");
    // Without --help this would fail for want of a file, so exit code 0 shows that the file count
    // was never reached.
    r = run_varnok_data({"check", "--help"});
    EXPECT_EQ(r.code, 0);
    // Compared with the constant itself, so rewording the help needs no change here.
    EXPECT_EQ(r.out, data_help_text);
}
