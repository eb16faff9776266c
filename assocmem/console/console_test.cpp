#include "console.h"

#include <gtest/gtest.h>

#include "script_console.h"

namespace {

struct ConsoleTest : testing::Test {
    scripted_console screen;
    console& con = screen.con;
    std::string row(int r) {
        std::string text = screen_text(con);
        size_t start = 0;
        for (int k = 0; k < r; ++k) start = text.find('\n', start) + 1;
        return text.substr(start, text.find('\n', start) - start);
    }
};

TEST_F(ConsoleTest, ClearScreenStartsOutputOnTheSecondRowAndColumn) {
    print(con, "junk");
    clear_screen(con);
    print(con, "x");
    EXPECT_EQ(screen_text(con), "\n x\n" + std::string(23, '\n'));
}

TEST_F(ConsoleTest, TeletypeWrapsAfterTheLastColumnAndScrollsAtTheBottom) {
    move_cursor(con, 0, 0);
    print(con, "top");
    move_cursor(con, 23, 78);
    print(con, "abcd");  // "ab" ends row 23, "cd" starts row 24
    EXPECT_EQ(row(23), std::string(78, ' ') + "ab");
    EXPECT_EQ(row(24), "cd");
    move_cursor(con, 24, 79);
    put_char(con, 'z');  // the last cell scrolls at once
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(23), "cd" + std::string(77, ' ') + "z");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(con.row, 24);
    EXPECT_EQ(con.column, 0);
}

TEST_F(ConsoleTest, ControlCodesActAsOnThePc) {
    move_cursor(con, 2, 5);
    print(con, "ab\ncd");  // line feed comes out as carriage return and line feed
    EXPECT_EQ(row(2), "     ab");
    EXPECT_EQ(row(3), "cd");
    move_cursor(con, 5, 5);
    put_char_direct(con, 'x');
    put_char_direct(con, '\n');  // no carriage return here
    put_char_direct(con, 'y');
    put_char(con, 8);
    put_char(con, 8);
    put_char(con, 'Y');
    put_char(con, 13);
    put_char(con, 'C');
    put_char(con, 7);
    EXPECT_EQ(row(5), "     x");
    EXPECT_EQ(row(6), "C    Yy");
    EXPECT_EQ(screen.keys.bells, 1);
    move_cursor(con, 7, 0);
    put_char(con, 8);  // no step back past the left edge
    put_char_direct(con, 0);
    put_char_direct(con, 'q');
    EXPECT_EQ(row(7), " q");
}

TEST_F(ConsoleTest, NothingIsWrittenWhileTheCursorIsOffTheScreen) {
    const int places[][2] = {{25, 0}, {-1, 3}, {3, 80}, {3, -1}, {1000, 1000}};
    for (const auto& at : places) {
        move_cursor(con, at[0], at[1]);
        print(con, "offscreen\n\a");
    }
    EXPECT_EQ(screen_text(con), std::string(25, '\n'));
    EXPECT_EQ(screen.keys.bells, 0);
}

TEST_F(ConsoleTest, BoxCharactersShowAsUnicode) {
    move_cursor(con, 0, 0);
    for (int code : {box_top_left, box_horizontal, box_top_right, box_vertical, box_bottom_left,
                     box_bottom_right, full_block, 250})
        put_char(con, code);
    EXPECT_EQ(row(0), "┌─┐│└┘█");
}

TEST_F(ConsoleTest, PollHoldsItsCodeForTheNextReadAndTheNextPollReplacesIt) {
    type(screen.keys, "xyz");
    EXPECT_EQ(poll_key(con), 'x');
    EXPECT_EQ(read_key(con), 'x');
    EXPECT_EQ(poll_key(con), 'y');
    EXPECT_EQ(poll_key(con), 'z');
    EXPECT_EQ(poll_key(con), 0);
    EXPECT_THROW(read_key(con), script_ended);
}

TEST_F(ConsoleTest, ReadKeyEchoEchoesAndGivesMinusOneForCtrlZ) {
    move_cursor(con, 0, 0);
    type(screen.keys, "a\x1a");
    type_extended(screen.keys, scan_up);
    EXPECT_EQ(read_key_echo(con), 'a');
    EXPECT_EQ(read_key_echo(con), -1);
    EXPECT_EQ(read_key_echo(con), 0);
    EXPECT_EQ(read_key_echo(con), 72);
    EXPECT_EQ(row(0), "aH");
}

TEST_F(ConsoleTest, CtrlCEndsTheProgramWhereThePlatformHandlesIt) {
    type(screen.keys, "\x03");
    try {
        read_key_echo(con);
        FAIL() << "Ctrl-C did not end the program";
    } catch (const program_ended& end) {
        EXPECT_EQ(end.status, 130);
    }
    type(screen.keys, "12\x03");
    EXPECT_THROW(read_line(con), program_ended);
    type(screen.keys, "\x03");
    EXPECT_EQ(read_key(con), 3);
}

TEST_F(ConsoleTest, ReadLineEchoesAndEditsWithBackspace) {
    move_cursor(con, 3, 0);
    type(screen.keys, "ab\bc\b\b\bd\x01");
    type_extended(screen.keys, scan_left);
    type(screen.keys, "e\r");
    EXPECT_EQ(read_line(con), "de");
    EXPECT_EQ(row(3), "de");
    EXPECT_EQ(con.row, 4);
    EXPECT_EQ(con.column, 0);
}

}  // namespace
