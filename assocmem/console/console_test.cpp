#include "console.h"

#include <gtest/gtest.h>

#include "script_console.h"

namespace {

struct Console : testing::Test {
    scripted_console screen_;
    console& con_ = screen_.con;
    std::string row(int r) {
        std::string text = screen_text(con_);
        size_t start = 0;
        for (int k = 0; k < r; ++k) start = text.find('\n', start) + 1;
        return text.substr(start, text.find('\n', start) - start);
    }
};

TEST_F(Console, ClearScreenStartsOutputOnTheSecondRowAndColumn) {
    print(con_, "junk");
    clear_screen(con_);
    print(con_, "x");
    EXPECT_EQ(screen_text(con_), "\n x\n" + std::string(23, '\n'));
}

TEST_F(Console, TeletypeWrapsAfterTheLastColumnAndScrollsAtTheBottom) {
    move_cursor(con_, 0, 0);
    print(con_, "top");
    move_cursor(con_, 23, 78);
    print(con_, "abcd");  // "ab" ends row 23, "cd" starts row 24
    EXPECT_EQ(row(23), std::string(78, ' ') + "ab");
    EXPECT_EQ(row(24), "cd");
    move_cursor(con_, 24, 79);
    put_char(con_, 'z');  // the last cell scrolls at once
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(23), "cd" + std::string(77, ' ') + "z");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(con_.row, 24);
    EXPECT_EQ(con_.column, 0);
}

TEST_F(Console, ControlCodesActAsOnThePc) {
    move_cursor(con_, 2, 5);
    print(con_, "ab\ncd");  // line feed comes out as carriage return and line feed
    EXPECT_EQ(row(2), "     ab");
    EXPECT_EQ(row(3), "cd");
    move_cursor(con_, 5, 5);
    put_char_direct(con_, 'x');
    put_char_direct(con_, '\n');  // no carriage return here
    put_char_direct(con_, 'y');
    put_char(con_, 8);
    put_char(con_, 8);
    put_char(con_, 'Y');
    put_char(con_, 13);
    put_char(con_, 'C');
    put_char(con_, 7);
    EXPECT_EQ(row(5), "     x");
    EXPECT_EQ(row(6), "C    Yy");
    EXPECT_EQ(screen_.keys.bells, 1);
    move_cursor(con_, 7, 0);
    put_char(con_, 8);  // no step back past the left edge
    put_char_direct(con_, 0);
    put_char_direct(con_, 'q');
    EXPECT_EQ(row(7), " q");
}

TEST_F(Console, NothingIsWrittenWhileTheCursorIsOffTheScreen) {
    const int places[][2] = {{25, 0}, {-1, 3}, {3, 80}, {3, -1}, {1000, 1000}};
    for (const auto& at : places) {
        move_cursor(con_, at[0], at[1]);
        print(con_, "offscreen\n\a");
    }
    EXPECT_EQ(screen_text(con_), std::string(25, '\n'));
    EXPECT_EQ(screen_.keys.bells, 0);
}

TEST_F(Console, BoxCharactersShowAsUnicode) {
    move_cursor(con_, 0, 0);
    for (int code : {box_top_left, box_horizontal, box_top_right, box_vertical, box_bottom_left,
                     box_bottom_right, full_block, 250})
        put_char(con_, code);
    EXPECT_EQ(row(0), "┌─┐│└┘█");
}

TEST_F(Console, PollHoldsItsCodeForTheNextReadAndTheNextPollReplacesIt) {
    type(screen_.keys, "xyz");
    EXPECT_EQ(poll_key(con_), 'x');
    EXPECT_EQ(read_key(con_), 'x');
    EXPECT_EQ(poll_key(con_), 'y');
    EXPECT_EQ(poll_key(con_), 'z');
    EXPECT_EQ(poll_key(con_), 0);
    EXPECT_THROW(read_key(con_), script_ended);
}

TEST_F(Console, ReadKeyEchoEchoesAndGivesMinusOneForCtrlZ) {
    move_cursor(con_, 0, 0);
    type(screen_.keys, "a\x1a");
    type_extended(screen_.keys, scan_up);
    EXPECT_EQ(read_key_echo(con_), 'a');
    EXPECT_EQ(read_key_echo(con_), -1);
    EXPECT_EQ(read_key_echo(con_), 0);
    EXPECT_EQ(read_key_echo(con_), 72);
    EXPECT_EQ(row(0), "aH");
}

TEST_F(Console, CtrlCEndsTheProgramWhereThePlatformHandlesIt) {
    type(screen_.keys, "\x03");
    try {
        read_key_echo(con_);
        FAIL() << "Ctrl-C did not end the program";
    } catch (const program_ended& end) {
        EXPECT_EQ(end.status, 130);
    }
    type(screen_.keys, "12\x03");
    EXPECT_THROW(read_line(con_), program_ended);
    type(screen_.keys, "\x03");
    EXPECT_EQ(read_key(con_), 3);
}

TEST_F(Console, ReadLineEchoesAndEditsWithBackspace) {
    move_cursor(con_, 3, 0);
    type(screen_.keys, "ab\bc\b\b\bd\x01");
    type_extended(screen_.keys, scan_left);
    type(screen_.keys, "e\r");
    EXPECT_EQ(read_line(con_), "de");
    EXPECT_EQ(row(3), "de");
    EXPECT_EQ(con_.row, 4);
    EXPECT_EQ(con_.column, 0);
}

// The prompts for a file name take ESC as a way back; other lines ignore it.
TEST_F(Console, EscGivesUpALineWhereTheCallerAllowsIt) {
    move_cursor(con_, 3, 0);
    type(screen_.keys, "ab\x1bz");
    EXPECT_EQ(read_line_or_escape(con_), std::nullopt);
    EXPECT_EQ(row(3), "ab");  // the ESC neither echoed nor ended the line
    EXPECT_EQ(con_.column, 2);
    EXPECT_EQ(read_key(con_), 'z');
    type(screen_.keys, "cd\r");
    EXPECT_EQ(read_line_or_escape(con_), std::optional<std::string>("cd"));
    type(screen_.keys,
         "e\x1b"
         "f\r");
    EXPECT_EQ(read_line(con_), "ef");
}

// The codes are the PC's, which the screens and the terminal's key table share.
TEST(KeyCodes, AreThoseOfThePc) {
    const int codes[][2] = {
        {code_extended, 0},   {code_ctrl_c, 3}, {code_bell, 7},    {code_backspace, 8},
        {code_line_feed, 10}, {code_enter, 13}, {code_ctrl_z, 26}, {code_escape, 27},
        {code_delete, 127},   {scan_up, 72},    {scan_left, 75},   {scan_right, 77},
        {scan_down, 80},
    };
    for (const auto& code : codes) EXPECT_EQ(code[0], code[1]);
}

// A waiting read returns on a change of size; while the terminal is too small
// nothing goes on and nothing is shown, and keys typed meanwhile come after.
TEST_F(Console, TooSmallTerminalHoldsTheProgramUntilItFitsAgain) {
    print(con_, "kept");
    resize_terminal(screen_.keys, 60, 20);
    type(screen_.keys, "x");
    resize_terminal(screen_.keys, 79, 25);  // still too narrow
    type(screen_.keys, "y");
    resize_terminal(screen_.keys, 100, 30);
    EXPECT_EQ(read_key(con_), 'x');
    EXPECT_TRUE(screen_.keys.script.empty());  // held until the terminal fitted
    EXPECT_EQ(read_key(con_), 'y');
    EXPECT_EQ(screen_.keys.presents_while_too_small, 0);
    EXPECT_EQ(screen_.keys.shown, &con_);
    EXPECT_EQ(row(0), "kept");

    resize_terminal(screen_.keys, 80, 24);
    type(screen_.keys, "z");
    resize_terminal(screen_.keys, 80, 25);
    EXPECT_EQ(poll_key(con_), 0);  // a poll finds the terminal as it was
    EXPECT_EQ(poll_key(con_), 'z');
    EXPECT_TRUE(screen_.keys.script.empty());
    EXPECT_EQ(screen_.keys.presents_while_too_small, 0);
}

}  // namespace
