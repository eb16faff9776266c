/*
 * Checks a redraw against old text already on the screen, covering glyphs, cell positions and the
 * final cursor position.
 */
#include "vector_display.h"

#include <gtest/gtest.h>

#include "script_console.h"

TEST(VectorDisplay, RedrawShowsPositiveCellsAsBlocksAndBlanksTheRest) {
    scripted_console screen;
    static bam_memory memory;
    clear_memory(memory);
    // A is 3 wide and covers columns 16 to 18, so the fourth x, at 19, must survive.
    move_cursor(screen.con, 2, 16);
    print(screen.con, "xxxx");
    move_cursor(screen.con, 2, 56);
    print(screen.con, "yy");
    memory.vector_a[1] = 1;
    // Index 4 at width 3 is x 2, y 2: row 3, column 17.
    memory.vector_a[4] = 300;
    memory.vector_a[5] = -1;
    memory.vector_b[3] = 1;
    redraw_vectors(screen.con, memory, 3, 2, 2, 2);
    std::string text = screen_text(screen.con);
    EXPECT_EQ(text,
              "\n\n"
              "                 █ x\n"
              "                 █                                       █\n" +
                  std::string(21, '\n'));
    EXPECT_EQ(screen.con.row, 3);  // behind the last cell of B
    EXPECT_EQ(screen.con.column, 58);
}
