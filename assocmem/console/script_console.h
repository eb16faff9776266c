#pragma once
#include <deque>
#include <string>
#include <vector>

#include "console.h"

/// Thrown when a screen waits for a key and the script has none left.
struct script_ended {};

/// Thrown where the program would end, with its exit status.
struct program_ended {
    int status;
};

/// The screen as it stood when the program came to a marked place of the script.
struct snapshot {
    std::string text;
    int row, column;
};

/// The in-memory console: keys come from a script, the screen stays in memory.
struct script_backend : console_backend {
    std::deque<int> script;  ///< key codes; snapshot_mark and resize_mark stand for events
    int bells = 0;
    std::vector<snapshot> snapshots;
    std::vector<snapshot> frames;  ///< every frame of a run, as it was shown
    long paused_ms = 0;            ///< what the frames asked to stand, in all
    const console* shown = nullptr;
    int columns = screen_columns, rows = screen_rows;  ///< the terminal's size
    int presents_while_too_small = 0;                  ///< screens a real terminal could not show
    void fetch_keys(std::deque<int>& codes, bool wait) override;
    void present(const console& con) override;
    bool too_small() const override { return columns < screen_columns || rows < screen_rows; }
    void hold_frame(const console& con, int ms) override;
    void beep() override { ++bells; }
    [[noreturn]] void end_program(int status) override { throw program_ended{status}; }
};

/// A console on a script, as tests and fuzzers use it.
struct scripted_console {
    script_backend keys;
    console con;
    scripted_console() { open_console(con, keys); }
    scripted_console(const scripted_console&) = delete;
    scripted_console& operator=(const scripted_console&) = delete;
};

/// Appends the characters of `text` as key codes.
void type(script_backend& keys, const std::string& text);

/// Marks the place in the script where the next snapshot is taken: when the
/// program next waits for a key after everything typed before.
void take_snapshot(script_backend& keys);

constexpr int snapshot_mark = -2;

/// Marks the place in the script where the terminal takes a new size; a waiting
/// read returns there without a key, as a terminal's does.
void resize_terminal(script_backend& keys, int columns, int rows);

constexpr int resize_mark = -3;

/// Appends an extended key: 0, then its scan code.
void type_extended(script_backend& keys, int scan_code);
