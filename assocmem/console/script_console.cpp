/*
 * Plays a script of key codes to a console and records what it shows. Marks in the script are
 * handled as the reading reaches them: a snapshot mark copies the screen last presented, a resize
 * mark changes the size. A run's frames are stored with no real waiting.
 */
#include "script_console.h"

void script_backend::fetch_keys(std::deque<int>& codes, bool wait) {
    while (!script.empty() && script.front() == snapshot_mark) {
        script.pop_front();
        if (shown) snapshots.push_back({screen_text(*shown), shown->row, shown->column});
    }
    if (script.empty()) {
        // Ends the screen under test, which would otherwise wait forever.
        if (wait) throw script_ended{};
        return;
    }
    int code = script.front();
    script.pop_front();
    if (code != resize_mark) {
        codes.push_back(code);
        return;
    }
    // The two entries after the mark are the columns and rows, in the order resize_terminal
    // appends them. No key is delivered, so the caller sees a read that returned empty.
    columns = script.front();
    script.pop_front();
    rows = script.front();
    script.pop_front();
}

void script_backend::present(const console& con) {
    if (too_small()) ++presents_while_too_small;
    shown = &con;
}

void script_backend::hold_frame(const console& con, int ms) {
    frames.push_back({screen_text(con), con.row, con.column});
    paused_ms += ms;
}

void type(script_backend& keys, const std::string& text) {
    for (unsigned char c : text) keys.script.push_back(c);
}

void type_extended(script_backend& keys, int scan_code) {
    keys.script.push_back(0);
    keys.script.push_back(scan_code);
}

void take_snapshot(script_backend& keys) {
    keys.script.push_back(snapshot_mark);
}

void resize_terminal(script_backend& keys, int columns, int rows) {
    keys.script.insert(keys.script.end(), {resize_mark, columns, rows});
}
