#include "terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool active = false;
bool unicode = true;
const console* shown = nullptr;  // the screen as last presented

// Curses key codes and the PC scan codes they stand for.
const struct {
    int key;
    int scan_code;
} extended_keys[] = {
    {KEY_UP, 72},     {KEY_DOWN, 80},   {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_HOME, 71},
    {KEY_END, 79},    {KEY_PPAGE, 73},  {KEY_NPAGE, 81}, {KEY_IC, 82},    {KEY_DC, 83},
    {KEY_F(1), 59},   {KEY_F(2), 60},   {KEY_F(3), 61},  {KEY_F(4), 62},  {KEY_F(5), 63},
    {KEY_F(6), 64},   {KEY_F(7), 65},   {KEY_F(8), 66},  {KEY_F(9), 67},  {KEY_F(10), 68},
    {KEY_F(11), 133}, {KEY_F(12), 134}, {KEY_B2, 76},
};

void restore_on_signal(int sig) {
    close_terminal(false);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The cursor held within the screen, up to `last_column`.
struct screen_place {
    int row, column;
};
screen_place cursor_within(const console& con, int last_column) {
    return {std::clamp(con.row, 0, screen_rows - 1), std::clamp(con.column, 0, last_column)};
}

struct curses_backend : console_backend {
    int failed_reads = 0;

    void fetch_keys(std::deque<int>& codes, bool wait) override {
        timeout(wait ? -1 : 0);
        wint_t ch;
        int kind = get_wch(&ch);
        if (kind == ERR) {
            // A blocking read that fails means the terminal has gone away.
            if (wait && ++failed_reads > 100) end_program(1);
            return;
        }
        failed_reads = 0;
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_BACKSPACE)
                codes.push_back(8);
            else if (ch == KEY_ENTER)
                codes.push_back(13);
            for (const auto& k : extended_keys)
                if (k.key == static_cast<int>(ch)) {
                    codes.push_back(0);
                    codes.push_back(k.scan_code);
                }
            return;  // KEY_RESIZE and the rest: no code, the next present repaints
        }
        if (ch == 127)
            codes.push_back(8);  // Backspace as most terminals send it
        else if (ch < 127)
            codes.push_back(static_cast<int>(ch));
    }

    void present(const console& con) override {
        shown = &con;
        for (int r = 0; r < screen_rows; ++r)
            for (int c = 0; c < screen_columns; ++c) {
                const glyph& g = glyph_of(con.cells[r][c]);
                if (unicode)
                    mvaddstr(r, c, g.utf8);
                else if (g.line_drawing)
                    mvaddch(r, c, NCURSES_ACS(g.line_drawing));
                else
                    mvaddch(r, c, static_cast<unsigned char>(g.ascii));
            }
        screen_place cursor = cursor_within(con, screen_columns - 1);
        move(cursor.row, cursor.column);
        curs_set(con.cursor_shown ? 1 : 0);
        refresh();
    }

    void beep() override { ::beep(); }

    [[noreturn]] void end_program(int status) override {
        close_terminal(true);
        std::exit(status);
    }
};

curses_backend backend;

// The library's alternate screen takes the picture away on exit, where a PC
// left it standing: write it again on the normal screen, up to the cursor.
void leave_picture(const console& con) {
    if (exit_ca_mode == nullptr || exit_ca_mode[0] == '\0') return;
    screen_place cursor = cursor_within(con, screen_columns);
    for (int r = 0; r <= cursor.row; ++r) {
        std::string line;
        int end = r == cursor.row ? cursor.column : screen_columns;
        for (int c = 0; c < end; ++c) {
            const glyph& g = glyph_of(con.cells[r][c]);
            if (unicode)
                line += g.utf8;
            else
                line += g.ascii;
        }
        if (r < cursor.row) {
            line.erase(line.find_last_not_of(' ') + 1);
            line += '\n';
        }
        std::fputs(line.c_str(), stdout);
    }
    std::fflush(stdout);
}

void close_at_exit() {
    close_terminal(false);
}

}  // namespace

void close_terminal(bool keep_picture) {
    if (!active) return;
    active = false;
    curs_set(1);
    endwin();
    if (keep_picture && shown) leave_picture(*shown);
}

console_backend* open_terminal(std::string* error) {
    std::setlocale(LC_ALL, "");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        *error = "assocmem: needs a terminal for its input and output";
        return nullptr;
    }
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col &&
        (size.ws_row < screen_rows || size.ws_col < screen_columns)) {
        *error = "assocmem: the terminal is " + std::to_string(size.ws_col) + "x" +
                 std::to_string(size.ws_row) + "; it must be at least 80x25";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    std::string unusable =
        std::string("assocmem: cannot use the terminal (TERM=") + (term ? term : "") + ")";
    // Asked of the terminal description alone first: a failed newterm leaks.
    int setup_error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &setup_error) != OK) {
        *error = unusable;
        return nullptr;
    }
    char* place_cursor = tigetstr(const_cast<char*>("cup"));
    bool dumb = !place_cursor || place_cursor == reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (dumb || !newterm(nullptr, stdout, stdin)) {
        *error = unusable;
        return nullptr;
    }
    if (LINES < screen_rows || COLS < screen_columns) {
        *error = "assocmem: the terminal is " + std::to_string(COLS) + "x" + std::to_string(LINES) +
                 "; it must be at least 80x25";
        endwin();
        return nullptr;
    }
    active = true;
    std::atexit(close_at_exit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, restore_on_signal);
    unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);  // ESC acts at once, not after the library's second
    return &backend;
}
