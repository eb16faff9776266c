/*
 * Plays scripted keys into edit_run and checks the screen text, the cursor, the vectors and the
 * recorded frames. A script that runs out throws script_ended, which leaves the screen as it stood
 * while waiting for the next key, marker included. Each call of the fixture's `run` is a new
 * visit: the screen is drawn afresh and the cursor starts on A's first cell, while vectors, matrix
 * and parameters carry over. Tests therefore build up a state over several calls. Expected
 * positions are screen positions, with the first cell of A at 2, 16 and that of B at 2, 56.
 */
#include "edit_run.h"

#include <gtest/gtest.h>

#include "learning.h"
#include "script_console.h"

namespace {

struct EditRun : testing::Test {
    scripted_console screen_;
    bam_parameters params_;
    bam_memory memory_;
    bam_random rng_;
    void SetUp() override {
        clear_memory(memory_);
        // A fixed value in place of the time, so that nothing here changes from one test run to
        // the next.
        rng_.seconds_into_hour = [] { return 42; };
    }
    // Runs the screen over the keys; true when ESC ended it.
    bool run(const std::string& keys) {
        // Adds to the script, so arrow keys put there by type_extended before the call are played
        // first.
        type(screen_.keys, keys);
        try {
            edit_run(screen_.con, params_, memory_, rng_);
            return true;
        } catch (const script_ended&) {
            return false;
        }
    }
    bool arrow(int scan_code, int times = 1) {
        for (int k = 0; k < times; ++k) type_extended(screen_.keys, scan_code);
        return run("");
    }
    std::string rows(int first, int count) { return rows(first, count, screen_.con); }
    std::string rows(int first, int count, const console& con) {
        return rows(first, count, screen_text(con));
    }
    // Gives `count` lines from line `first`, each with its line break. The two together must not
    // pass the 25 lines of the screen: a failed search gives npos, and npos + 1 would start again
    // from the top.
    std::string rows(int first, int count, const std::string& text) {
        size_t start = 0;
        for (int k = 0; k < first; ++k) start = text.find('\n', start) + 1;
        size_t end = start;
        for (int k = 0; k < count; ++k) end = text.find('\n', end) + 1;
        return text.substr(start, end - start);
    }
};

// A is 3 wide and 2 high, B 1 wide and 3 high, so their frames end on rows 4 and 5. Blanks at the
// ends of lines are missing because screen_text cuts them.
const char* const small_screen =
    "                   Vector A                                Vector B\n"
    "               ┌───┐                                   ┌─┐\n"
    "               │* █│                                   │█│\n"
    "               │   │                                   │ │\n"
    "               └───┘                                   │ │\n"
    "                                                       └─┘\n"
    "\n\n\n\n\n\n\n\n\n"
    " 1: Learn current pattern                |  Use ARROW keys to move cursor\n"
    " 2: Add random noise to A                |  A or B for cursor vector position\n"
    " 3: Add random noise to B                |    + sets cursor position to 1\n"
    " 4: Run the BAM                          |    - sets cursor position to 0\n"
    " 5: Zero A vector                        |\n"
    " 6: Zero B vector                        |  ESC returns to main menu\n"
    " 7: Zero both vectors                    |\n"
    " 8: Complement Vector A                  |\n"
    " 9: Complement Vector B                  |\n"
    "\n";

TEST_F(EditRun, SmallShapeScreenWithTheMarkerOnTheFirstCellOfA) {
    set_dimensions(params_, 3, 2, 1, 3);
    // Index 2 at a width of 3 is column 3 of row 1, so the block stands at screen column 18.
    memory_.vector_a[2] = 1;
    memory_.vector_a[3] = 0;
    memory_.vector_b[0] = 7;  // any positive value shows a block
    memory_.vector_b[1] = -1;
    EXPECT_FALSE(run(""));
    EXPECT_EQ(screen_text(screen_.con), small_screen);
    EXPECT_EQ(screen_.con.row, 2);
    EXPECT_EQ(screen_.con.column, 16);
    EXPECT_TRUE(screen_.con.cursor_shown);
}

TEST_F(EditRun, CursorWrapsWithinItsRowAndColumn) {
    set_dimensions(params_, 3, 2, 1, 3);
    // Built from lists of codes, because a string literal converted to std::string would end at
    // the leading 0.
    const std::string right = {0, scan_right}, left = {0, scan_left}, up = {0, scan_up},
                      down = {0, scan_down};
    // For example "KH" is 75 and 72: left from column 1 wraps to 3, up from row 1 wraps to 2,
    // which is screen position 3, 18.
    struct Case {
        std::string keys;
        int row, column;
    } cases[] = {
        {right + right + right, 2, 16},  // right from the last column: column 1 of the same row
        {left, 2, 18},
        {up, 3, 16},  // up from row 1: the last row of the same column
        {down + down, 2, 16},
        {right + down + "b", 2, 56},
        {"b" + up, 4, 56},
        {"b" + down + "B", 2, 56},  // B again: back to its first cell
        {right + "a", 2, 16},
        {"MMP", 3, 18},  // the extended codes act as the plain keys of their scan codes
        {"KH", 3, 18},
        {std::string{0, 66}, 2, 56},  // F8 acts as "B", F7 as "A"
        {std::string{0, 66, 0, 65}, 2, 16},
    };
    for (const Case& c : cases) {
        // A new console for each case, so that no key or cursor position is left over from the one
        // before.
        scripted_console fresh;
        type(fresh.keys, c.keys);
        EXPECT_THROW(edit_run(fresh.con, params_, memory_, rng_), script_ended);
        EXPECT_EQ(fresh.con.row, c.row) << testing::PrintToString(c.keys);
        EXPECT_EQ(fresh.con.column, c.column) << testing::PrintToString(c.keys);
    }
}

TEST_F(EditRun, PlusSetsTheCellWhichShowsOnceTheCursorMovesOff) {
    set_dimensions(params_, 3, 2, 1, 3);
    EXPECT_FALSE(run("+"));
    EXPECT_EQ(memory_.vector_a[0], 1);
    // The cell is already 1 in memory, but the marker still covers it.
    EXPECT_EQ(rows(2, 1), "               │*  │                                   │ │\n");
    scripted_console fresh;
    // Sets cell 1 of A, goes down and sets index 3, the first cell of row 2, then goes to B and
    // sets and clears its first cell. The chars are added one by one to keep the 0 in the string.
    type(fresh.keys, std::string("+") + char(0) + char(scan_down) + "+b+-");
    EXPECT_THROW(edit_run(fresh.con, params_, memory_, rng_), script_ended);
    EXPECT_EQ(memory_.vector_a[3], 1);
    EXPECT_EQ(memory_.vector_b[0], 0);
    EXPECT_EQ(rows(2, 2, fresh.con),
              "               │█  │                                   │*│\n"
              "               │█  │                                   │ │\n");
}

TEST_F(EditRun, EscLeavesAtOnceAndUsesTheKeyUp) {
    set_dimensions(params_, 3, 2, 1, 3);
    // The 'z' must still be waiting afterwards: it shows that the loop read no further than the
    // ESC, and that the ESC is not handed out again.
    EXPECT_TRUE(run("+\x1bz"));
    EXPECT_EQ(rows(2, 1),
              "               │█  │                                   │ │\n");  // restored first
    EXPECT_EQ(read_key(screen_.con), 'z');
    EXPECT_FALSE(run("b"));
    EXPECT_FALSE(run(""));  // a new visit starts on A, column 1, row 1
    EXPECT_EQ(screen_.con.row, 2);
    EXPECT_EQ(screen_.con.column, 16);
}

TEST_F(EditRun, OtherKeysDoNothing) {
    set_dimensions(params_, 3, 2, 1, 3);
    EXPECT_FALSE(run(""));
    std::string before = screen_text(screen_.con);
    // Ctrl-C arrives here as plain code 3, since the loop polls and does not use the echoing read
    // that ends the program.
    EXPECT_FALSE(run("\x03\rxq0"));
    // Taken as plain characters, these scan codes are ; < = > ? @ G and O, none of which is a
    // command. 65 and 66 are left out because they act as 'A' and 'B'.
    for (int scan : {59, 60, 61, 62, 63, 64, 71, 79}) type_extended(screen_.keys, scan);
    EXPECT_FALSE(run(""));
    EXPECT_EQ(screen_text(screen_.con), before);
    EXPECT_EQ(screen_.con.row, 2);
    EXPECT_EQ(screen_.con.column, 16);
}

TEST_F(EditRun, CommandsActOnTheVectorsTheyName) {
    init_parameters(params_);
    // Zeroing first makes the result of the complement certain: 12 by 12 cells, all 1.
    EXPECT_FALSE(run("58"));  // A filled completely
    for (int k = 0; k < max_cells; ++k) ASSERT_EQ(memory_.vector_a[k], 1);
    EXPECT_EQ(rows(2, 1),
              "               │*███████████│                          │            │\n");
    EXPECT_EQ(rows(13, 1),
              "               │████████████│                          │            │\n");
    // B was still zero, so its complement fills it, while A keeps its blocks from the visit
    // before.
    EXPECT_FALSE(run("9"));
    EXPECT_EQ(rows(13, 1),
              "               │████████████│                          │████████████│\n");
    EXPECT_FALSE(run("6"));
    EXPECT_EQ(memory_.vector_b[143], 0);
    EXPECT_FALSE(run("7"));
    EXPECT_EQ(memory_.vector_a[0], 0);
    EXPECT_EQ(rows(13, 1),
              "               │            │                          │            │\n");
}

TEST_F(EditRun, LearnRingsTheBellAndRunRecallsThePair) {
    set_dimensions(params_, 3, 2, 2, 1);
    // Sets the first cell of A and of B, then learns. On counts as 1 and off as -1 in the
    // products: 1 * 1 gives the 1 at [0][0], and on times off gives the -1 at [1][0].
    EXPECT_FALSE(run("+b+1"));
    EXPECT_EQ(screen_.keys.bells, 1);
    EXPECT_EQ(memory_.xty[0][0], 1);
    EXPECT_EQ(memory_.xty[1][0], -1);
    // The `b` moves the marker over to B, so that A's first cell can be seen as a block.
    EXPECT_FALSE(run("b6"));
    EXPECT_EQ(rows(2, 1), "               │█  │                                   │* │\n");
    // B is empty at this point, so its pattern can come back only from A and the matrix.
    EXPECT_FALSE(run("b4"));
    EXPECT_EQ(memory_.vector_b[0], 1);
    EXPECT_EQ(memory_.vector_b[1], 0);
    EXPECT_EQ(memory_.vector_a[0], 1);
    EXPECT_EQ(memory_.vector_a[1], 0);
    EXPECT_EQ(rows(2, 1), "               │█  │                                   │* │\n");
    // Still the one bell from learning: neither zeroing nor a run rings it.
    EXPECT_EQ(screen_.keys.bells, 1);
}

// Recall from a pair with a cell of A and of B wrong: B is right after the first
// half-iteration, A after the second. Each frame reaches the screen as it is
// drawn and stands for the pace set; the keys after the 4 act once the run is over.
TEST_F(EditRun, ARunShowsEveryHalfIterationAsAFrame) {
    set_dimensions(params_, 3, 2, 2, 1);
    const std::string right = {0, scan_right};
    // Learns A's top row 111 with B 10, then spoils both: B's first cell is cleared and its second
    // set, and A's third cell is cleared. That leaves 110 and 01 with the marker on A's third
    // cell.
    EXPECT_FALSE(run("+" + right + "+" + right + "+b+1-" + right + "+a" + right + right + "-"));
    EXPECT_EQ(rows(2, 1), "               │██*│                                   │ █│\n");
    screen_.con.frame_pause_ms = 125;
    EXPECT_FALSE(run("5"));  // other commands redraw with no frame
    EXPECT_TRUE(screen_.keys.frames.empty());
    // The 5 above has zeroed A, so its spoilt pattern 110 is put back by hand.
    memory_.vector_a[0] = memory_.vector_a[1] = 1;

    EXPECT_FALSE(run("4" + right));
    const std::string b_recalled = "               │██ │                                   │█ │\n",
                      a_recalled = "               │███│                                   │█ │\n";
    ASSERT_EQ(screen_.keys.frames.size(), 4u);
    // The first frame has B right and A still spoilt, the second has both right, and the last two
    // change nothing. No frame carries the marker, as it is taken off before the run.
    const std::string expected[] = {b_recalled, a_recalled, a_recalled, a_recalled};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rows(2, 1, screen_.keys.frames[k].text), expected[k]) << k;
        EXPECT_EQ(screen_.keys.frames[k].row, 2);  // behind the last cell of B
        EXPECT_EQ(screen_.keys.frames[k].column, 58);
    }
    EXPECT_EQ(screen_.keys.paused_ms, 4 * 125);
    // The arrow was typed behind the 4 and acts from column 1, so the marker ends on column 2.
    EXPECT_EQ(rows(2, 1),
              "               │█*█│                                   │█ │\n");  // moved after

    params_.cells_per_iteration = 2;  // asynchronous: ten iterations, two frames each
    screen_.con.frame_pause_ms = 0;
    EXPECT_FALSE(run("4"));
    // Frames add up over the visits: 4 from the first run and 10 * 2 from this one. With the pace
    // at 0 the paused time stays at 500.
    EXPECT_EQ(screen_.keys.frames.size(), 24u);
    EXPECT_EQ(screen_.keys.paused_ms, 4 * 125);
}

TEST_F(EditRun, NoiseAtFullStrengthFlipsTheNamedVector) {
    set_dimensions(params_, 3, 2, 2, 1);
    // At 100 percent every cell flips, so the outcome does not depend on the random numbers: zeros
    // become ones.
    params_.noise_percent = 100;
    EXPECT_FALSE(run("3"));
    EXPECT_EQ(memory_.vector_b[0] + memory_.vector_b[1], 2);
    // Noise for B must leave A alone; its first and last cells stand for the rest.
    EXPECT_EQ(memory_.vector_a[0] + memory_.vector_a[5], 0);
    EXPECT_FALSE(run("2"));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(memory_.vector_a[k], 1);
}

// Shapes the layout has no room for are cut off at the edge of their half of the screen.
TEST_F(EditRun, WideShapesAreCutOffAtTheirHalvesOfTheScreen) {
    set_dimensions(params_, 144, 1, 144, 1);
    type(screen_.keys, "+");
    // 144 steps lead back to column 1, and the other 6 go through 144 down to 139, which is index
    // 138.
    for (int k = 0; k < 150; ++k) type_extended(screen_.keys, scan_left);  // to column 139
    type(screen_.keys, "+b");
    type_extended(screen_.keys, scan_right);
    EXPECT_FALSE(run("+"));
    EXPECT_EQ(memory_.vector_b[1], 1);
    EXPECT_EQ(memory_.vector_a[138], 1);
    // A's top edge fills columns 16 to 54, which is 39 cells, up to B's corner at 55; B's fills 56
    // to 79, which is 24. The right corners would lie at 160 and 200 and do not appear. The bars
    // are built in loops because each character takes several bytes.
    std::string bar39, bar24;
    for (int k = 0; k < 39; ++k) bar39 += "─";
    for (int k = 0; k < 24; ++k) bar24 += "─";
    EXPECT_EQ(rows(0, 4),
              "                   Vector A                                Vector B\n"
              "               ┌" +
                  bar39 + "┌" + bar24 +
                  "\n"
                  "               │█" +
                  std::string(38, ' ') +
                  "│ *\n"
                  "               └" +
                  bar39 + "└" + bar24 + "\n");
    // Nothing that was cut off may turn up on the rows below by wrapping.
    EXPECT_EQ(rows(4, 11), std::string(11, '\n'));
    type(screen_.keys, "+b");
    type_extended(screen_.keys, scan_right);
    // The complement turns B's first cell on and its second, set earlier, off. The marker stands
    // on that second cell, at column 57.
    EXPECT_FALSE(run("9"));  // B's cells beyond column 79 are not drawn either
    EXPECT_EQ(rows(2, 1),
              "               │█" + std::string(38, ' ') + "│█*██████████████████████\n");
    EXPECT_EQ(screen_.con.row, 2);
    EXPECT_EQ(screen_.con.column, 57);
}

TEST_F(EditRun, TallShapesShareTheirLowerRowsWithTheCommandList) {
    set_dimensions(params_, 9, 16, 9, 16);
    // Index 135 is column 1 of row 16, on screen row 17, where the text of command 3 hides it. A's
    // right edge at column 25 stays visible because that text ends at column 24.
    memory_.vector_a[15 * 9] = 1;  // row 16 of A, under the text of the command list
    EXPECT_FALSE(run(""));
    EXPECT_EQ(rows(17, 2),
              " 3: Add random noise to B│               |    + sets cursor position to 1\n"
              " 4: Run the BAM└─────────┘               |    - sets cursor position to 0\n");
}

}  // namespace
