#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

/// Character codes of the pictures the program draws (code page 437).
constexpr int box_vertical = 179;
constexpr int box_horizontal = 196;
constexpr int box_top_left = 218;
constexpr int box_top_right = 191;
constexpr int box_bottom_left = 192;
constexpr int box_bottom_right = 217;
constexpr int full_block = 219;

/// Key codes as read_key and poll_key deliver them (the PC's), and the control
/// characters put_char acts on.
constexpr int code_extended = 0;  ///< comes before the scan code of an extended key
constexpr int code_ctrl_c = 3;
constexpr int code_bell = 7;
constexpr int code_backspace = 8;
constexpr int code_line_feed = 10;
constexpr int code_enter = 13;  ///< also a carriage return
constexpr int code_ctrl_z = 26;
constexpr int code_escape = 27;
constexpr int code_delete = 127;  ///< what most terminals send for Backspace
/// Scan codes of the arrow keys, as they follow code_extended.
constexpr int scan_up = 72, scan_left = 75, scan_right = 77, scan_down = 80;

struct console;

/// What lies behind the screen: a terminal, or a script of keys in tests.
struct console_backend {
    virtual ~console_backend() = default;
    /// Appends the PC codes of the keys typed so far. With `wait`, first waits for a
    /// key or a change of the terminal's size, whichever comes first.
    virtual void fetch_keys(std::deque<int>& codes, bool wait) = 0;
    /// Brings the screen and the cursor up to date.
    virtual void present(const console& con) = 0;
    /// True while the terminal is smaller than the screen; it shows a notice to enlarge it then.
    virtual bool too_small() const { return false; }
    /// Lets the screen just brought up to date stand for `ms` so that a person can
    /// follow it, as a frame of a run; keys typed meanwhile are kept for later.
    virtual void hold_frame(const console& con, int ms) = 0;
    virtual void beep() = 0;
    /// Ends the run with `status`; does not return.
    [[noreturn]] virtual void end_program(int status) = 0;
};

/// The 80x25 text screen with its teletype cursor, and the keyboard queue.
struct console {
    uint8_t cells[screen_rows][screen_columns];
    int row = 0, column = 0;
    bool cursor_shown = true;
    std::deque<int> keys;    ///< codes typed and not yet read
    int held = -1;           ///< the code poll_key last returned, or -1
    int frame_pause_ms = 0;  ///< how long each frame of a run stands
    console_backend* backend = nullptr;
};

/// A console on `backend` with a blank screen.
void open_console(console& con, console_backend& backend);

/// Blanks the screen and puts the cursor on row 1, column 1.
void clear_screen(console& con);
/// Places the cursor; writes while it stands off the screen are dropped.
void move_cursor(console& con, int row, int column);
/// Teletype output: wraps after column 79, scrolls at the bottom; 7 beeps, 8 steps
/// back, 13 returns, 10 goes out as a carriage return and a line feed.
void put_char(console& con, int ch);
/// As put_char without the line-feed expansion; 0 shows as a blank.
void put_char_direct(console& con, int ch);
void hide_cursor(console& con);
void show_cursor(console& con);

/// Waits for one key, no echo; Ctrl-C is the plain code 3.
int read_key(console& con);
/// Waits for one key and echoes it. Ctrl-C ends the program; Ctrl-Z gives -1.
int read_key_echo(console& con);
/// Code of a waiting key, or 0 at once; the code is held for the next read_key.
int poll_key(console& con);
/// Sleeps until a key waits, so that a polling loop does not spin.
void wait_for_key(console& con);

/// Brings the terminal up to date with the screen. While the terminal is too
/// small the program stands still here: keys typed meanwhile wait in the queue,
/// and the screen is shown whole again once it fits.
void update_screen(console& con);

/// Brings the terminal up to date and lets the screen stand for frame_pause_ms:
/// one frame of a run of the network.
void show_frame(console& con);

/// printf-style output through put_char.
void print(console& con, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// A line typed by the user, echoed and editable with Backspace, ended by Enter.
/// Ctrl-C ends the program.
std::string read_line(console& con);

/// As read_line, but ESC gives the line up: nothing comes back, the ESC used up.
std::optional<std::string> read_line_or_escape(console& con);

/// The ways one screen cell can be shown: in UTF-8, with the terminal's
/// line-drawing set, or in plain ASCII.
struct glyph {
    uint8_t code;
    const char* utf8;
    char line_drawing;  ///< the VT100 line-drawing letter ('q' is a horizontal line), or 0 for none
    char ascii;
};

/// How `code` is shown: a picture character of code page 437 by its forms, a
/// printable ASCII character as itself, anything else as a blank.
const glyph& glyph_of(uint8_t code);

/// Unicode (UTF-8) image of one screen cell.
const char* cell_image(uint8_t code);

/// The screen as text: one line a row, UTF-8, blanks at the ends of lines cut.
std::string screen_text(const console& con);

/// Exit status of a run ended by Ctrl-C where the platform's handling is in force.
constexpr int interrupted_status = 130;
