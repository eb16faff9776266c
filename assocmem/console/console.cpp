/*
 * Keeps a text screen as a grid of character codes with a cursor, and exchanges finished screens
 * and key codes with a backend. Output ends in teletype, which writes one cell or acts on a
 * control code; changed cells wait in the grid until update_screen presents it. Keys pass from the
 * backend into the queue `keys`, with the single slot `held` in front of it for a polled code.
 * Waiting for a key presents the screen first, so a prompt is visible before the program sleeps.
 * open_console must come first, since it sets the backend that the rest calls through.
 */
#include "console.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

void open_console(console& con, console_backend& backend) {
    // Also drops queued keys and sets frame_pause_ms back to 0, so a pace has to be set after
    // opening. The cursor starts at 0, 0, not at 1, 1 as after clear_screen.
    con = console{};
    std::memset(con.cells, ' ', sizeof con.cells);
    con.backend = &backend;
}

void clear_screen(console& con) {
    std::memset(con.cells, ' ', sizeof con.cells);
    move_cursor(con, 1, 1);
}

void move_cursor(console& con, int row, int column) {
    con.row = row;
    con.column = column;
}

static bool cursor_on_screen(const console& con) {
    return con.row >= 0 && con.row < screen_rows && con.column >= 0 && con.column < screen_columns;
}

// Moves down in the same column; on the bottom row the text scrolls up instead and the cursor
// stays on that row.
static void line_feed(console& con) {
    if (++con.row < screen_rows) return;
    // Rows 1 to 24 move up by one, 24 * 80 = 1920 bytes. Source and target overlap, which memmove
    // allows and memcpy does not.
    std::memmove(con.cells[0], con.cells[1], sizeof con.cells - sizeof con.cells[0]);
    std::memset(con.cells[screen_rows - 1], ' ', screen_columns);
    con.row = screen_rows - 1;
}

static void teletype(console& con, int ch) {
    // Tested before the switch, so a bell or a line feed is dropped off the screen as well, and
    // the cell index below stays in range.
    if (!cursor_on_screen(con)) return;
    switch (ch) {
        case code_bell:
            con.backend->beep();
            return;
        case code_backspace:
            if (con.column > 0) --con.column;
            return;
        case code_line_feed:
            line_feed(con);
            return;
        case code_enter:
            con.column = 0;
            return;
    }
    con.cells[con.row][con.column] = static_cast<uint8_t>(ch);
    // Wraps as soon as the last column is filled: a character at 24, 79 scrolls the screen at once
    // and leaves the cursor at 24, 0.
    if (++con.column == screen_columns) {
        con.column = 0;
        line_feed(con);
    }
}

void put_char(console& con, int ch) {
    if (ch == code_line_feed) teletype(con, code_enter);
    teletype(con, ch);
}

void put_char_direct(console& con, int ch) {
    teletype(con, ch == '\0' ? ' ' : ch);
}

void hide_cursor(console& con) {
    con.cursor_shown = false;
}
void show_cursor(console& con) {
    con.cursor_shown = true;
}

static int next_code(console& con) {
    wait_for_key(con);
    int code = con.keys.front();
    con.keys.pop_front();
    return code;
}

int read_key(console& con) {
    // A polled code comes out ahead of the queue. The test is >= 0 because 0, the lead of an
    // extended key, can be held too.
    if (con.held >= 0) {
        int code = con.held;
        con.held = -1;
        return code;
    }
    return next_code(con);
}

int read_key_echo(console& con) {
    int code = read_key(con);
    if (code == code_ctrl_c) con.backend->end_program(interrupted_status);
    if (code == code_ctrl_z) return -1;
    if (code >= ' ' || code == code_backspace || code == code_enter) put_char(con, code);
    return code;
}

int poll_key(console& con) {
    // Forgets a code that was polled but not read: over "yz", two polls give 'y' and then 'z', and
    // a read after them gives 'z'.
    con.held = -1;
    if (con.keys.empty()) {
        update_screen(con);
        con.backend->fetch_keys(con.keys, false);
    }
    if (con.keys.empty()) return 0;
    con.held = con.keys.front();
    con.keys.pop_front();
    return con.held;
}

void wait_for_key(console& con) {
    while (con.keys.empty()) {
        update_screen(con);
        // update_screen may itself have queued keys while the terminal was too small; without this
        // second test the program would wait for one more.
        if (con.keys.empty()) con.backend->fetch_keys(con.keys, true);
    }
}

void update_screen(console& con) {
    while (con.backend->too_small()) con.backend->fetch_keys(con.keys, true);
    con.backend->present(con);
}

void show_frame(console& con) {
    update_screen(con);
    con.backend->hold_frame(con, con.frame_pause_ms);
}

void print(console& con, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up `args`, so the second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A failed format gives a negative length: the buffer is then one byte and the loop below
    // prints nothing.
    std::vector<char> text(length > 0 ? length + 1 : 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    for (int k = 0; k < length; ++k) put_char(con, static_cast<unsigned char>(text[k]));
}

// The typed line; with `escape_leaves`, nothing once ESC is pressed.
static std::optional<std::string> typed_line(console& con, bool escape_leaves) {
    std::string line;
    for (;;) {
        int code = read_key(con);
        if (code == code_ctrl_c) con.backend->end_program(interrupted_status);
        if (code == code_escape && escape_leaves) return std::nullopt;
        if (code == code_enter || code == code_line_feed) {
            put_char(con, '\n');
            return line;
        }
        if (code == code_extended) {
            read_key(con);  // the scan code of an extended key: not text
        } else if (code == code_backspace) {
            // With nothing typed, Backspace must not rub out the prompt in front of the line.
            if (line.empty()) continue;
            line.pop_back();
            put_char(con, code_backspace);
            put_char(con, ' ');
            put_char(con, code_backspace);
        } else if (code >= ' ' && code < code_delete) {
            line.push_back(static_cast<char>(code));
            put_char(con, code);
        }
    }
}

std::string read_line(console& con) {
    // Without `escape_leaves` the result is never empty, so it can be dereferenced unchecked.
    return *typed_line(con, false);
}

std::optional<std::string> read_line_or_escape(console& con) {
    return typed_line(con, true);
}

const glyph& glyph_of(uint8_t code) {
    static const auto table = [] {
        static const glyph pictures[] = {
            {box_vertical, "\u2502", 'x', '|'},    {box_horizontal, "\u2500", 'q', '-'},
            {box_top_left, "\u250c", 'l', '+'},    {box_top_right, "\u2510", 'k', '+'},
            {box_bottom_left, "\u2514", 'm', '+'}, {box_bottom_right, "\u2518", 'j', '+'},
            {full_block, "\u2588", 0, '#'},  // not every line-drawing set has a block
        };
        // One- or two-character strings: a printable character and its end, or a blank.
        static char text[256][2];
        // Built once, on the first call. The entries point into `text`, which is static so that it
        // outlives this function.
        std::array<glyph, 256> all{};
        for (int c = 0; c < 256; ++c) {
            char shown = c >= 32 && c < 127 ? static_cast<char>(c) : ' ';
            text[c][0] = shown;
            all[c] = {static_cast<uint8_t>(c), text[c], 0, shown};
        }
        // Comes after the general fill, where codes above 126 became blanks, so that the pictures
        // replace theirs.
        for (const glyph& g : pictures) all[g.code] = g;
        return all;
    }();
    return table[code];
}

const char* cell_image(uint8_t code) {
    return glyph_of(code).utf8;
}

std::string screen_text(const console& con) {
    std::string text;
    for (int r = 0; r < screen_rows; ++r) {
        std::string line;
        for (int c = 0; c < screen_columns; ++c) line += cell_image(con.cells[r][c]);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, which erases the whole
        // line.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}
