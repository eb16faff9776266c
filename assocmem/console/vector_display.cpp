/*
 * Draws the cells of A and B on the console, skipping those that fall outside the vector's own
 * half of the screen.
 */
#include "vector_display.h"

bool in_vector_area(bool on_b, int row, int column) {
    int left = on_b ? 55 : 15, right = on_b ? screen_columns - 1 : 54;
    return row >= 0 && row < screen_rows && column >= left && column <= right;
}

static void redraw_vector(console& con, const int16_t* cells, bool on_b, int width, int height) {
    for (int x = 1; x <= width; ++x)
        for (int y = 1; y <= height; ++y) {
            // Cells are stored row after row, so the index can pass the storage before the screen
            // ends: 13 x 12 would reach 155, and 143 is the last.
            int index = (y - 1) * width + (x - 1);
            int row = cell_screen_row(y), column = cell_screen_column(on_b, x);
            if (index >= max_cells || !in_vector_area(on_b, row, column)) continue;
            move_cursor(con, row, column);
            put_char(con, cell_glyph(cells[index]));
        }
}

void redraw_vectors(console& con, const bam_memory& memory, int a_width, int a_height, int b_width,
                    int b_height) {
    redraw_vector(con, memory.vector_a, false, a_width, a_height);
    redraw_vector(con, memory.vector_b, true, b_width, b_height);
}
