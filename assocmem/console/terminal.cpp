#include "terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
    {KEY_UP, scan_up}, {KEY_DOWN, scan_down}, {KEY_LEFT, scan_left}, {KEY_RIGHT, scan_right},
    {KEY_HOME, 71},    {KEY_END, 79},         {KEY_PPAGE, 73},       {KEY_NPAGE, 81},
    {KEY_IC, 82},      {KEY_DC, 83},          {KEY_F(1), 59},        {KEY_F(2), 60},
    {KEY_F(3), 61},    {KEY_F(4), 62},        {KEY_F(5), 63},        {KEY_F(6), 64},
    {KEY_F(7), 65},    {KEY_F(8), 66},        {KEY_F(9), 67},        {KEY_F(10), 68},
    {KEY_F(11), 133},  {KEY_F(12), 134},      {KEY_B2, 76},
};

// What the signal handler notes, for the normal flow to act on; the byte it
// writes to the pipe wakes a wait for a key.
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t ending_signal = 0;
volatile std::sig_atomic_t size_changed = 0;
int wake_pipe[2] = {-1, -1};

void note_signal(int sig) {
    int saved_errno = errno;
    if (sig == SIGWINCH)
        size_changed = 1;
    else if (ending_signal == 0)
        ending_signal = sig;
    [[maybe_unused]] ssize_t ignored = write(wake_pipe[1], "", 1);
    errno = saved_errno;
}

void catch_signal(int sig) {
    struct sigaction action {};
    sigaction(sig, nullptr, &action);
    if (action.sa_handler == SIG_IGN && sig != SIGWINCH) return;  // as under nohup: stays ignored
    action = {};
    action.sa_handler = note_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

// Gives the terminal back and ends the program by the signal that asked for it.
void end_if_signalled() {
    int sig = ending_signal;
    if (sig == 0) return;
    close_terminal(false);
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
    std::_Exit(128 + sig);  // not reached
}

void drain_wake_pipe() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// The cursor held within the screen, up to `last_column`.
struct screen_place {
    int row, column;
};
screen_place cursor_within(const console& con, int last_column) {
    return {std::clamp(con.row, 0, screen_rows - 1), std::clamp(con.column, 0, last_column)};
}

void draw(const console& con) {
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

struct curses_backend : console_backend {
    int failed_reads = 0;
    bool small = false;

    void fetch_keys(std::deque<int>& codes, bool wait) override {
        for (bool input_ready = false;; input_ready = wait_for_input()) {
            end_if_signalled();
            if (size_changed && take_new_size()) return;
            if (read_waiting_keys(codes)) {
                failed_reads = 0;
                return;
            }
            // Input that reads as nothing, again and again: the terminal has gone away.
            if (input_ready && ++failed_reads > 100) end_program(1);
            if (!wait) return;
        }
    }

    // Every key the library holds or the terminal has sent, without waiting; false for none.
    bool read_waiting_keys(std::deque<int>& codes) {
        bool any = false;
        wint_t ch;
        for (int kind; (kind = get_wch(&ch)) != ERR;) {
            any = true;
            if (kind == KEY_CODE_YES) {
                if (ch == KEY_BACKSPACE)
                    codes.push_back(code_backspace);
                else if (ch == KEY_ENTER)
                    codes.push_back(code_enter);
                for (const auto& k : extended_keys)
                    if (k.key == static_cast<int>(ch)) {
                        codes.push_back(code_extended);
                        codes.push_back(k.scan_code);
                    }
            } else if (ch == code_delete) {
                codes.push_back(code_backspace);  // Backspace as most terminals send it
            } else if (ch < code_delete) {
                codes.push_back(static_cast<int>(ch));
            }
        }
        return any;
    }

    // Sleeps until the terminal sends something or a signal arrives; true for the terminal.
    bool wait_for_input() {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0) return false;
        if (fds[1].revents) drain_wake_pipe();
        return fds[0].revents != 0;
    }

    // Follows the terminal to its new size; true when that changed what is shown.
    bool take_new_size() {
        size_changed = 0;
        struct winsize size {};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || !size.ws_row || !size.ws_col)
            return false;
        resizeterm(size.ws_row, size.ws_col);
        bool was_small = small;
        small = size.ws_row < screen_rows || size.ws_col < screen_columns;
        if (small) {
            show_notice(size.ws_col, size.ws_row);
        } else {
            clearok(curscr, TRUE);  // the terminal may have kept anything of the old picture
            if (shown) draw(*shown);
        }
        return small || was_small;
    }

    void show_notice(int width, int height) {
        erase();
        std::string notice = "The terminal is " + std::to_string(width) + "x" +
                             std::to_string(height) + ": please enlarge it to 80x25.";
        mvaddstr(0, 0, notice.c_str());
        curs_set(0);
        refresh();
    }

    bool too_small() const override { return small; }

    // Lets `ms` pass with the terminal's input left unread: keys typed meanwhile
    // stay queued there and act once the run is over. A signal still acts at once.
    void hold_frame(const console&, int ms) override {
        using clock = std::chrono::steady_clock;
        auto deadline = clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            end_if_signalled();
            if (size_changed) take_new_size();
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) return;
            pollfd wake{wake_pipe[0], POLLIN, 0};
            if (poll(&wake, 1, static_cast<int>(left.count())) > 0) drain_wake_pipe();
        }
    }

    void present(const console& con) override {
        shown = &con;
        if (!small) draw(con);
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
    // term.h names its size `columns` and `lines`: width and height here.
    auto too_small = [error](int width, int height) {
        if (width >= screen_columns && height >= screen_rows) return false;
        *error = "assocmem: the terminal is " + std::to_string(width) + "x" +
                 std::to_string(height) + "; it must be at least 80x25";
        return true;
    };
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col &&
        too_small(size.ws_col, size.ws_row))
        return nullptr;
    const char* term = std::getenv("TERM");
    std::string unusable =
        std::string("assocmem: cannot use the terminal (TERM=") + (term ? term : "") + ")";
    // Asked of the terminal description alone first: a failed newterm leaks, and
    // nothing reaches the terminal before every check has passed.
    int setup_error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &setup_error) != OK) {
        *error = unusable;
        return nullptr;
    }
    char* place_cursor = tigetstr(const_cast<char*>("cup"));
    bool dumb = !place_cursor || place_cursor == reinterpret_cast<char*>(-1);
    int width = COLS, height = LINES;  // as LINES and COLUMNS in the environment may claim
    del_curterm(cur_term);
    if (dumb) {
        *error = unusable;
        return nullptr;
    }
    if (too_small(width, height)) return nullptr;
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        *error = "assocmem: cannot wait for signals";
        return nullptr;
    }
    // Before the library starts, so that it leaves these signals to us.
    for (int sig : ending_signals) catch_signal(sig);
    catch_signal(SIGWINCH);
    if (!newterm(nullptr, stdout, stdin)) {
        *error = unusable;
        return nullptr;
    }
    active = true;
    std::atexit(close_at_exit);
    unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);  // the waits are ours, on the terminal and the signals at once
    set_escdelay(25);       // ESC acts at once, not after the library's second
    return &backend;
}
