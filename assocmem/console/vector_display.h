#pragma once
#include "bam.h"
#include "console.h"

/// Screen row of cell row y (from 1) of either vector.
inline int cell_screen_row(int y) {
    return y + 1;
}

/// Screen column of cell column x (from 1) of A or of B.
inline int cell_screen_column(bool on_b, int x) {
    return x + (on_b ? 55 : 15);
}

/// True when a position lies in the vector's half of the screen: A up to column
/// 54, B up to 79. Shapes wider or taller than that are cut off there.
bool in_vector_area(bool on_b, int row, int column);

/// Character of a cell: a full block when its value is above 0, else a blank.
inline int cell_glyph(int16_t value) {
    return value > 0 ? full_block : ' ';
}

/// Rewrites every visible cell of A and then of B, column by column, top to bottom.
void redraw_vectors(console& con, const bam_memory& memory, int a_width, int a_height, int b_width,
                    int b_height);
