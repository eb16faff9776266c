/*
 * Shows two vectors as framed grids above a command list and lets the user edit them, learn from
 * them and run the network by single keys. Each pass of the key loop takes one code, puts the true
 * cell back where the marker stood, acts on the code, wraps the cursor and draws the marker again.
 * The marker exists on the screen alone; the cell's value stays in the memory structure. The
 * cursor counts columns and rows from 1, while storage runs row by row from index 0. Drawing is
 * clipped to the area of its own vector, so a shape may be larger than its half of the screen.
 */
#include "edit_run.h"

#include "learning.h"
#include "recall.h"
#include "vector_display.h"
#include "vector_ops.h"

namespace {

void put_at(console& con, bool on_b, int row, int column, int ch) {
    // Without this, a wide A would run on into B's half: at width 144 the right edge of its frame
    // would stand at column 160.
    if (!in_vector_area(on_b, row, column)) return;
    move_cursor(con, row, column);
    put_char(con, ch);
}

// The frame's corners stand at `left` and left + width + 1, rows 1 and height + 2.
void draw_frame(console& con, bool on_b, int width, int height) {
    // The first cell lies one column further right, at 16 for A and 56 for B.
    int left = on_b ? 55 : 15;
    int right = left + width + 1;
    for (int column = left; column <= right; ++column) {
        bool corner = column == left || column == right;
        put_at(con, on_b, 1, column,
               corner ? (column == left ? box_top_left : box_top_right) : box_horizontal);
        put_at(con, on_b, height + 2, column,
               corner ? (column == left ? box_bottom_left : box_bottom_right) : box_horizontal);
    }
    for (int r = 1; r <= height; ++r) {
        put_at(con, on_b, r + 1, left, box_vertical);
        put_at(con, on_b, r + 1, right, box_vertical);
    }
}

// Draws blocks for positive cells and erases nothing, so the area has to be blank beforehand.
void draw_set_cells(console& con, const int16_t* cells, bool on_b, int width, int height) {
    for (int x = 1; x <= width; ++x)
        for (int y = 1; y <= height; ++y) {
            // With a width of 3, column 3 of row 1 is index 2 and column 1 of row 2 is index 3.
            // The test below keeps a shape with more cells than the storage from reading past it.
            int index = (y - 1) * width + (x - 1);
            if (index < max_cells && cells[index] > 0)
                put_at(con, on_b, cell_screen_row(y), cell_screen_column(on_b, x), full_block);
        }
}

// draw_edit_screen counts nine rows, and the digits are matched by hand in edit_run's switch, so a
// new command needs a change in all three places.
const char* const command_list[][2] = {
    {"1: Learn current pattern", "|  Use ARROW keys to move cursor"},
    {"2: Add random noise to A", "|  A or B for cursor vector position"},
    {"3: Add random noise to B", "|    + sets cursor position to 1"},
    {"4: Run the BAM", "|    - sets cursor position to 0"},
    {"5: Zero A vector", "|                          "},
    {"6: Zero B vector", "|  ESC returns to main menu"},
    {"7: Zero both vectors", "|                          "},
    {"8: Complement Vector A", "|                          "},
    {"9: Complement Vector B", "|                          "},
};

// Position in cells, not screen columns. A move may take it one step outside the shape until wrap
// brings it back.
struct edit_cursor {
    bool on_b = false;
    int column = 1, row = 1;
};

struct cursor_cell {
    int16_t* value;  ///< null when the cell lies beyond the storage
    bool visible;
};

// Storage and visibility are judged apart: at a width of 144, column 139 is index 138, which can
// be edited although it is not drawn.
cursor_cell cell_under(const edit_cursor& cursor, const bam_parameters& params,
                       bam_memory& memory) {
    int width = cursor.on_b ? params.b_width : params.a_width;
    int index = (cursor.row - 1) * width + cursor.column - 1;
    int16_t* cells = cursor.on_b ? memory.vector_b : memory.vector_a;
    bool visible = in_vector_area(cursor.on_b, cell_screen_row(cursor.row),
                                  cell_screen_column(cursor.on_b, cursor.column));
    return {index < max_cells ? &cells[index] : nullptr, visible};
}

// Writes `ch` on the cursor cell and steps back, so the hardware cursor stays on it.
void put_on_cursor_cell(console& con, const edit_cursor& cursor, int ch) {
    move_cursor(con, cell_screen_row(cursor.row), cell_screen_column(cursor.on_b, cursor.column));
    // Hidden while the character is written, since writing moves the cursor one column on before
    // the backspace returns it.
    hide_cursor(con);
    put_char_direct(con, ch);
    put_char_direct(con, code_backspace);
    show_cursor(con);
}

void show_marker(console& con, const edit_cursor& cursor, const bam_parameters& params,
                 bam_memory& memory) {
    if (cell_under(cursor, params, memory).visible) put_on_cursor_cell(con, cursor, '*');
}

// Reads the value from memory, so a cell changed under the marker shows its new state once the
// cursor moves off.
void restore_cell(console& con, const edit_cursor& cursor, const bam_parameters& params,
                  bam_memory& memory) {
    cursor_cell cell = cell_under(cursor, params, memory);
    if (cell.visible && cell.value)
        put_on_cursor_cell(con, cursor, *cell.value > 0 ? full_block : ' ');
}

// A step right from the last column gives width + 1 and lands on column 1 of the same row; a step
// left from column 1 gives 0 and lands on the last.
void wrap(edit_cursor& cursor, int width, int height) {
    if (cursor.column < 1) cursor.column = width;
    if (cursor.column > width) cursor.column = 1;
    if (cursor.row < 1) cursor.row = height;
    if (cursor.row > height) cursor.row = 1;
}

}  // namespace

void draw_edit_screen(console& con, const bam_memory& memory, int a_width, int a_height,
                      int b_width, int b_height) {
    clear_screen(con);
    move_cursor(con, 0, 19);
    print(con, "Vector A");
    move_cursor(con, 0, 59);
    print(con, "Vector B");
    draw_frame(con, false, a_width, a_height);
    draw_frame(con, true, b_width, b_height);
    draw_set_cells(con, memory.vector_a, false, a_width, a_height);
    draw_set_cells(con, memory.vector_b, true, b_width, b_height);
    // Drawn last, so the list covers whatever a tall shape has put on rows 15 to 23.
    for (int k = 0; k < 9; ++k) {
        move_cursor(con, 15 + k, 1);
        print(con, "%s", command_list[k][0]);
        move_cursor(con, 15 + k, 41);
        print(con, "%s", command_list[k][1]);
    }
}

void edit_run(console& con, const bam_parameters& params, bam_memory& memory, bam_random& rng,
              const bam_events& events) {
    const int aw = params.a_width, ah = params.a_height, bw = params.b_width, bh = params.b_height;
    auto redraw = [&] { redraw_vectors(con, memory, aw, ah, bw, bh); };
    draw_edit_screen(con, memory, aw, ah, bw, bh);
    edit_cursor cursor;
    show_marker(con, cursor, params, memory);
    for (;;) {
        wait_for_key(con);  // sleeps in the terminal while no key waits
        // The code stays held, and the next poll drops it, so it is not acted on twice. An arrow
        // key takes two passes: the leading 0 matches no case, then the scan code does. For the
        // same reason a typed 'M', code 77, also moves right.
        int key = poll_key(con);
        // Taken before the switch, for the vector the cursor is on now. A or B may change the
        // vector, but both go to cell 1, 1, which wrap leaves alone.
        int width = cursor.on_b ? bw : aw, height = cursor.on_b ? bh : ah;
        // Comes before the switch so that ESC leaves a picture without the marker, as do the
        // frames of a run.
        restore_cell(con, cursor, params, memory);
        switch (key) {
            case code_escape:
                // Otherwise the held ESC would be the first code the caller's next read_key gets.
                read_key(con);
                return;  // uses the ESC up
            case scan_right:
                ++cursor.column;
                break;
            case scan_left:
                --cursor.column;
                break;
            case scan_up:
                --cursor.row;
                break;
            case scan_down:
                ++cursor.row;
                break;
            case 'a':
            case 'A':
                cursor = edit_cursor{};
                break;
            case 'b':
            case 'B':
                cursor = edit_cursor{true, 1, 1};
                break;
            case '+':
            case '-':
                // The pointer is null for a cell beyond the storage; the key then does nothing.
                if (int16_t* cell = cell_under(cursor, params, memory).value)
                    *cell = key == '+' ? 1 : 0;
                break;
            case '1':
                learn_pattern(params, memory);
                put_char(con, code_bell);
                break;
            case '2':
                add_noise(params, memory, rng, 'A');
                redraw();
                break;
            case '3':
                add_noise(params, memory, rng, 'B');
                redraw();
                break;
            case '4':
                // Told before the network touches the vectors, so a listener can still look at the
                // starting state.
                tell(events.run_started);
                // Called after each half-iteration. The listener is told between the redraw and
                // the pause, so a picture that follows the run is in step while the frame stands.
                run_network(params, memory, rng, [&] {
                    redraw();
                    tell(events.half_iteration);
                    show_frame(con);  // the point of the demonstration: recall at work
                });
                tell(events.run_ended);
                break;
            case '5':
                zero_vector(memory, which_vector::a);
                redraw();
                break;
            case '6':
                zero_vector(memory, which_vector::b);
                redraw();
                break;
            case '7':
                zero_vector(memory, which_vector::both);
                redraw();
                break;
            case '8':
                complement_vector(params, memory, which_vector::a);
                redraw();
                break;
            case '9':
                complement_vector(params, memory, which_vector::b);
                redraw();
                break;
        }
        wrap(cursor, width, height);
        show_marker(con, cursor, params, memory);
    }
}
