/*
 * Drives edit_parameters with scripted keys and compares the screen, the parameters and the memory
 * afterwards. A script without a leaving key runs dry while the screen waits, and the exception
 * this raises is how a test stops the endless loop and looks at what is shown. The fixture keeps
 * its console, parameters and memory between runs, so a second run in a test goes on from the
 * values the first one left.
 */
#include "parameters_screen.h"

#include <gtest/gtest.h>

#include "script_console.h"

namespace {

// All 25 rows, each ended by a newline. The blank after "space:" is missing here because the text
// of a row ends at its last visible character.
const char* const start_screen =
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "Current BAM parameter values:\n"
    "\n"
    "\n"
    "    1: A array horizontal dimension = 12\n"
    "    2: A array vertical dimension =   12\n"
    "       Total A array size =           144\n"
    "    3: B array horizontal dimension = 12\n"
    "    4: B array vertical dimension =   12\n"
    "       Total B array size =           144\n"
    "    5: Cells changed/iteration =      0 (0 = synchronous)\n"
    "    6: Random noise percentage =      0\n"
    "    7: or ESCAPE to return to main menu\n"
    "\n"
    "\n"
    "Please enter your selection number and the new value\n"
    "separated by a blank space:\n"
    "\n"
    "\n"
    "\n"
    "\n";

struct ParametersScreen : testing::Test {
    scripted_console screen_;
    bam_parameters params_;
    bam_memory memory_;
    void SetUp() override { clear_memory(memory_); }
    // The first `count` rows of the screen.
    std::string top(int count) {
        std::string text = screen_text(screen_.con);
        size_t end = 0;
        // Steps past one newline per round, so end becomes the length of the first `count` rows.
        // The text must have that many rows: a failed find would wrap end to 0 and start over.
        for (int k = 0; k < count; ++k) end = text.find('\n', end) + 1;
        return text.substr(0, end);
    }
    // Runs the screen over `keys`; true when it returned, false when it still waits.
    bool run(const std::string& keys) {
        type(screen_.keys, keys);
        try {
            edit_parameters(screen_.con, params_, memory_);
            return true;
        } catch (const script_ended&) {
            return false;
        }
    }
};

TEST_F(ParametersScreen, StartValuesAndEscLeavesWithoutALine) {
    EXPECT_FALSE(run(""));
    EXPECT_EQ(screen_text(screen_.con), start_screen);
    // Counted from 0: the prompt stands in the 21st row and "separated by a blank space: " is 28
    // characters long, its last blank included.
    EXPECT_EQ(screen_.con.row, 20);
    EXPECT_EQ(screen_.con.column, 28);
    EXPECT_TRUE(run("\x1b"));
}

TEST_F(ParametersScreen, SevenLeavesOnlyAfterTheLine) {
    EXPECT_FALSE(run("7 99"));
    // A new console starts the second case without the half-typed line of the first.
    scripted_console fresh;
    type(fresh.keys, "7 99\r");
    // Returning is the check: if the screen still waited, script_ended would escape and fail the
    // test.
    edit_parameters(fresh.con, params_, memory_);
}

TEST_F(ParametersScreen, RejectedValueStandsAboveTheScreenAndStillClears) {
    // A weight other than 0, so that the clearing can be seen.
    memory_.xty[0][0] = 5;
    EXPECT_FALSE(run("2 17\r"));
    // The message on row 2 pushes the screen down one row.
    std::string expected =
        "\n\nSorry. 17 is not acceptable.  Try again!" + std::string(start_screen + 1);
    // The message text adds two newlines and start_screen + 1 drops one, which makes 26; cutting
    // the last brings it back to the 25 rows of the screen.
    expected.resize(expected.size() - 1);
    EXPECT_EQ(screen_text(screen_.con), expected);
    EXPECT_EQ(memory_.xty[0][0], 0);
    EXPECT_EQ(params_.a_height, 12);
}

TEST_F(ParametersScreen, AcceptedValueRedrawsOnAClearedScreen) {
    EXPECT_FALSE(run("1 13\r"));
    std::string text = screen_text(screen_.con);
    EXPECT_EQ(top(6), "\n\n\n\n\nCurrent BAM parameter values:\n");
    EXPECT_NE(text.find("    1: A array horizontal dimension = 13\n"), std::string::npos);
    EXPECT_NE(text.find("       Total A array size =           156\n"), std::string::npos);
}

TEST_F(ParametersScreen, LeavingIsRefusedUntilTheSizeFits) {
    EXPECT_FALSE(run("1 13\r\x1b"));
    std::string text = screen_text(screen_.con);
    EXPECT_EQ(text.substr(0, text.find("Current")),
              "\n\nSorry. 13 x 12 yields an A array size of 156.\n"
              "This is too large.  Try again!\n\n\n\n");
    // Goes on from the 13 set above: 13 x 11 is 143, which fits, so the same ESC now leaves.
    EXPECT_TRUE(run("2 11\r\x1b"));
    EXPECT_EQ(params_.a_size, 143);
}

TEST_F(ParametersScreen, EnterAsTheSelectionIsNotUnderstoodAfterAFurtherLine) {
    type(screen_.keys, "\r");
    // Taken when the program next waits, that is after Enter has been read as the selection and
    // before the line is typed.
    take_snapshot(screen_.keys);
    EXPECT_FALSE(run("5\r"));
    EXPECT_EQ(screen_.keys.snapshots.at(0).text, start_screen);
    EXPECT_EQ(screen_.keys.snapshots.at(0).column, 0);
    EXPECT_EQ(top(3), "\n\nSorry, not understood.  Try again!\n");
    // The 5 was read as the line and not as selection 5, so the parameter keeps its value.
    EXPECT_EQ(params_.cells_per_iteration, 0);
}

TEST_F(ParametersScreen, ALineWithoutANumberSetsZeroOrIsRejected) {
    // Starts away from 0 so that the 0 read from "abc" shows as a change.
    params_.noise_percent = 40;
    EXPECT_FALSE(run("6 abc\r"));
    EXPECT_EQ(params_.noise_percent, 0);
    EXPECT_EQ(top(3), "\n\n\n");
    EXPECT_FALSE(run("3\r"));
    EXPECT_EQ(top(3), "\n\nSorry. 0 is not acceptable.  Try again!\n");
    // The number is far beyond int16_t and arrives as its maximum, 32767, which is accepted as a
    // width although leaving with it would be refused.
    EXPECT_FALSE(run("1 99999999999\r"));
    EXPECT_EQ(params_.a_width, 32767);
}

TEST_F(ParametersScreen, CtrlZAsTheSelectionIsNotUnderstood) {
    EXPECT_FALSE(run("\x1a 3\r"));
    EXPECT_EQ(top(3), "\n\nSorry, not understood.  Try again!\n");
}

}  // namespace
