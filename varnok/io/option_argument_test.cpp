/*
 * Checks how long options are recognised and split, with one table row for each form of name and
 * value and for both refusals.
 */
#include "option_argument.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OptionArgument, NameAndValueInEachForm) {
    // value_or_fault holds the expected value when taken is true and the expected message
    // otherwise.
    struct {
        std::vector<const char*> args;  // the option first
        bool takes_value;
        bool taken;
        const char* name;
        const char* value_or_fault;
        int index;  // where *index ends
    } cases[] = {
        {{"--out=f", "x"}, true, true, "out", "f", 0},
        {{"--out=", "x"}, true, true, "out", "", 0},  // an empty value is the caller's to refuse
        {{"--out=a=b"}, true, true, "out", "a=b", 0},
        {{"--out", "--quiet"}, true, true, "out", "--quiet", 1},  // the next argument, whatever
        {{"--out"}, true, false, "out", "needs a value", 0},
        {{"--quiet", "x"}, false, true, "quiet", "", 0},
        {{"--quiet=yes"}, false, false, "quiet", "takes no value", 0},
        {{"--=x"}, true, true, "", "x", 0},
    };
    for (const auto& c : cases) {
        int index = 0;
        // The old content must be cleared: the "--quiet" row expects an empty value and would
        // otherwise see "stale".
        std::string value = "stale", fault;
        bool taken = long_option_value(c.args.data(), int(c.args.size()), &index, c.takes_value,
                                       &value, &fault);
        EXPECT_EQ(long_option_name(c.args[0]), c.name) << c.args[0];
        EXPECT_EQ(taken, c.taken) << c.args[0];
        EXPECT_EQ(taken ? value : fault, c.value_or_fault) << c.args[0];
        // The index is checked after refusals too, where it must not have moved.
        EXPECT_EQ(index, c.index) << c.args[0];
    }
    // "--=" passes although its name is empty, while "--" alone is no option.
    for (const char* arg : {"--a", "--=", "---"}) EXPECT_TRUE(is_long_option(arg)) << arg;
    for (const char* arg : {"--", "-a", "a--", ""}) EXPECT_FALSE(is_long_option(arg)) << arg;
}
