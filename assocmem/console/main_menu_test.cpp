/*
 * Plays scripted keys through the menu and the whole program, then compares the screen, the exit
 * status and the BAM. Keys are queued first; when they run out while the program waits for
 * another, script_ended is thrown, which here means that the program is still running. Snapshots
 * are queued among the keys, so each one holds the screen as it stood when the program had got
 * that far.
 */
#include "main_menu.h"

#include <gtest/gtest.h>

#include "script_console.h"

namespace {

// All 25 rows, with blanks at the ends of rows dropped: the space after "choice:" is missing here,
// though the cursor stands behind it.
const char* const menu_screen =
    "\n\n\n\n"
    "                                  MAIN MENU\n"
    "\n\n"
    "   1: Modify BAM parameters\n"
    "   2: Clear BAM memory\n"
    "   3: Load BAM matrix xTy\n"
    "   4: Save BAM matrix xTy\n"
    "   5: Edit/run BAM\n"
    "   6: or ESCAPE to quit\n"
    "\n\n"
    "Enter your choice:\n"
    "\n\n\n\n\n\n\n\n\n";

struct MainMenu : testing::Test {
    scripted_console screen_;
    bam_parameters params_;
    bam_memory memory_;
    bam_random rng_;
    // Runs the whole program; its exit status, or -1 while it still waits for a key.
    int run(const std::string& keys) {
        type(screen_.keys, keys);
        try {
            return run_program(screen_.con, params_, memory_, rng_);
        } catch (const script_ended&) {
            return -1;
        } catch (const program_ended& end) {
            return end.status;
        }
    }
};

// 0, 7, 8 and 9 lie just outside the accepted range. The prompt is 19 characters long with its
// final space, so column 19 shows that no refused key was echoed.
TEST_F(MainMenu, MenuIgnoresEveryOtherKey) {
    type(screen_.keys, "07089q\r");
    type_extended(screen_.keys, scan_up);
    EXPECT_THROW(main_menu(screen_.con), script_ended);
    EXPECT_EQ(screen_text(screen_.con), menu_screen);
    EXPECT_EQ(screen_.con.row, 15);
    EXPECT_EQ(screen_.con.column, 19);
    type(screen_.keys, "4");
    EXPECT_EQ(main_menu(screen_.con), 4);
    type(screen_.keys, "\x1b");
    EXPECT_EQ(main_menu(screen_.con), 6);
}

TEST_F(MainMenu, QuitAndCtrlCEndTheProgramWithTheirStatuses) {
    // Three keys pass the title and the help, so the fourth is the first one the menu reads. In
    // "abc5" with two ESCs, the first ESC leaves the edit screen and the second quits the menu.
    struct Case {
        const char* keys;
        int status;
    } cases[] = {{"abc6", 0},         {"abc\x1b", 0}, {"abc\x03", 1},
                 {"abc5\x1b\x1b", 0}, {"abc\x03", 1}, {"\x03", 130}};
    for (const Case& c : cases) {
        // A new console for each case, so that no unread key reaches the next one. The parameters
        // and the BAM can be shared because run_program resets both at its start.
        scripted_console fresh;
        type(fresh.keys, c.keys);
        int status;
        try {
            status = run_program(fresh.con, params_, memory_, rng_);
        } catch (const program_ended& end) {
            status = end.status;
        }
        EXPECT_EQ(status, c.status) << c.keys;  // the last case: Ctrl-C at the title's key wait
    }
}

TEST_F(MainMenu, StartUpShowsTitleAndHelpThenTheMenu) {
    for (const char* key : {"x", "\r", "\x1b"}) {
        // Queued before its key, so the picture is taken while the program waits for that key: the
        // title, then the two help pages.
        take_snapshot(screen_.keys);
        type(screen_.keys, key);
    }
    EXPECT_EQ(run(""), -1);
    const auto& shots = screen_.keys.snapshots;
    ASSERT_EQ(shots.size(), 3u);
    const std::string& title = shots[0].text;
    EXPECT_EQ(title.substr(0, title.find("Bidirectional")),
              "\n\n\n\n\n             │       *                                  *\n"
              "             │              *               *\n"
              "          *  │   ");
    EXPECT_EQ(
        title.substr(title.find("                       Version")),
        "                       Version 1.1, 7 August 1987\n\n\n\n\nPress any key to continue:\n");
    EXPECT_EQ(shots[0].row, 24);
    EXPECT_EQ(shots[0].column, 27);
    EXPECT_EQ(shots[1].text.substr(0, shots[1].text.find('\n') + 1),
              "               USING THE BAM DEMONSTRATION PROGRAM\n");
    EXPECT_EQ(shots[2].text.substr(0, 33), "               Edit/Run BAM Menu\n");
    EXPECT_EQ(shots[2].row, 24);
    EXPECT_EQ(screen_text(screen_.con), menu_screen);
}

TEST_F(MainMenu, ClearMemoryEmptiesTheBamWithoutAQuestion) {
    // The three x's pass the title and help, 5 opens the edit screen, and ESC returns to the menu.
    type(screen_.keys, "xxx5+b+1\x1b");  // learn A(1,1) with B(1,1)
    type(screen_.keys, "2");
    // Taken at the first key wait after the 2; a question before clearing would show here instead
    // of the menu.
    take_snapshot(screen_.keys);
    type(screen_.keys, "5");
    take_snapshot(screen_.keys);
    type(screen_.keys, "+4");  // with the pair forgotten, the run sets nothing in B
    EXPECT_EQ(run(""), -1);
    EXPECT_EQ(screen_.keys.snapshots.at(0).text, menu_screen);
    std::string empty = screen_.keys.snapshots.at(1).text;
    EXPECT_EQ(empty.find("█"), std::string::npos);
    EXPECT_EQ(memory_.vector_a[0], 1);
    EXPECT_EQ(memory_.vector_b[0], 0);
    EXPECT_EQ(memory_.xty[0][0], 0);
}

TEST_F(MainMenu, EveryChoiceReturnsToAFreshMenu) {
    type(screen_.keys, "xxx1\x1b");
    take_snapshot(screen_.keys);
    // Sets the first cell of A and leaves; the last 5 opens the edit screen again, which must
    // still show that cell.
    type(screen_.keys, "5+\x1b");
    take_snapshot(screen_.keys);
    type(screen_.keys, "5");
    EXPECT_EQ(run(""), -1);
    EXPECT_EQ(screen_.keys.snapshots.at(0).text, menu_screen);
    EXPECT_EQ(screen_.keys.snapshots.at(1).text, menu_screen);
    EXPECT_EQ(memory_.vector_a[0], 1);
    std::string edit = screen_text(screen_.con);
    // The first bar followed by a space is the right edge of A's box, as the left edge is followed
    // by the star. The bar takes 3 bytes in UTF-8, so + 3 keeps it and cuts the space.
    EXPECT_EQ(edit.substr(0, edit.find("│ ") + 3),
              "                   Vector A                                Vector B\n"
              "               ┌────────────┐                          ┌────────────┐\n"
              "               │*           │");
}

}  // namespace
