// The terminal of the web page: keys come from the page's queue, each screen brought up
// to date is handed to the page as text, and waits give the browser its turn.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal.h"

namespace {

// The bodies are JavaScript, which clang-format would take apart.
// clang-format off
// The next key the page holds, by its name (as tmux send-keys names keys) or as one
// character; false when none waits.
EM_JS(int, page_take_key, (char* name, int size), {
    var key = Module.takeKey ? Module.takeKey() : null;
    if (key === null || key === undefined) return 0;
    stringToUTF8(key, name, size);
    return 1;
});
EM_ASYNC_JS(void, page_wait_for_key, (), { await Module.keyArrived(); });
EM_JS(void, page_show, (const char* text, int row, int column, int cursor_shown), {
    if (Module.showScreen) Module.showScreen(UTF8ToString(text), row, column, !!cursor_shown);
});
EM_JS(void, page_beep, (), {
    if (Module.beep) Module.beep();
});
// clang-format on

// PC codes of the named keys: a plain code, or 0 and a scan code for an extended key.
const struct {
    const char* name;
    int code, scan_code;
} named_keys[] = {
    {"Enter", code_enter, -1},
    {"Escape", code_escape, -1},
    {"BSpace", code_backspace, -1},
    {"Tab", 9, -1},
    {"Space", 32, -1},
    {"C-c", code_ctrl_c, -1},
    {"C-z", code_ctrl_z, -1},
    {"Up", code_extended, scan_up},
    {"Down", code_extended, scan_down},
    {"Left", code_extended, scan_left},
    {"Right", code_extended, scan_right},
    {"Home", 0, 71},
    {"End", 0, 79},
    {"PPage", 0, 73},
    {"NPage", 0, 81},
    {"IC", 0, 82},
    {"DC", 0, 83},
    {"F1", 0, 59},
    {"F2", 0, 60},
    {"F3", 0, 61},
    {"F4", 0, 62},
    {"F5", 0, 63},
    {"F6", 0, 64},
    {"F7", 0, 65},
    {"F8", 0, 66},
    {"F9", 0, 67},
    {"F10", 0, 68},
    {"F11", 0, 133},
    {"F12", 0, 134},
};

// Appends the codes of one key; a name that is no key types its characters, as in tmux.
void push_key(std::deque<int>& codes, const char* name) {
    for (const auto& k : named_keys)
        if (std::strcmp(k.name, name) == 0) {
            codes.push_back(k.code);
            if (k.scan_code >= 0) codes.push_back(k.scan_code);
            return;
        }
    for (const char* p = name; *p; ++p) {
        auto ch = static_cast<unsigned char>(*p);
        if (ch == code_delete)
            codes.push_back(code_backspace);  // Backspace as most terminals send it
        else if (ch < 127)
            codes.push_back(ch);  // as the terminal, no code for what ASCII lacks
    }
}

struct page_backend : console_backend {
    bool take_waiting_keys(std::deque<int>& codes) {
        bool any = false;
        char name[64];
        while (page_take_key(name, sizeof name)) {
            push_key(codes, name);
            any = true;
        }
        return any;
    }

    void fetch_keys(std::deque<int>& codes, bool wait) override {
        while (!take_waiting_keys(codes) && wait) page_wait_for_key();
    }

    void present(const console& con) override {
        int row = std::clamp(con.row, 0, screen_rows - 1);
        int column = std::clamp(con.column, 0, screen_columns - 1);
        page_show(screen_text(con).c_str(), row, column, con.cursor_shown);
    }

    // The keys typed meanwhile stay in the page's queue for later, as in the terminal.
    void hold_frame(const console&, int ms) override { emscripten_sleep(ms); }

    void beep() override { page_beep(); }

    [[noreturn]] void end_program(int status) override { std::exit(status); }
};

page_backend backend;

}  // namespace

console_backend* open_terminal(std::string*) {
    return &backend;
}

void close_terminal(bool) {}
