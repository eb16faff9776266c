#include "threads/interrupts.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
// The page's turn (web/page_turn.js): the browser runs its waiting tasks, then this returns.
extern "C" void page_turn() noexcept;
#endif

namespace {

// Set only by the handler; the handler blocks both signals while it runs, so it is never
// interrupted by the other one.
volatile sig_atomic_t interrupts = 0;
volatile sig_atomic_t last_signal = 0;

extern "C" void on_interrupt(int signal) {
    interrupts = interrupts + 1;
    last_signal = signal;
}

bool take_over(int signal, struct sigaction& old) {
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return false;
    struct sigaction catcher {};
    catcher.sa_handler = on_interrupt;
    sigemptyset(&catcher.sa_mask);
    sigaddset(&catcher.sa_mask, SIGINT);
    sigaddset(&catcher.sa_mask, SIGTERM);
    // A second signal of the same kind then has its default effect at once.
    catcher.sa_flags = SA_RESETHAND | SA_RESTART;
    return sigaction(signal, &catcher, nullptr) == 0;
}

void set_default(int signal) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
}

}  // namespace

void catch_interrupts(interrupt_catcher& c) {
    interrupts = 0;
    last_signal = 0;
    c.signal = 0;
    c.caught_int = take_over(SIGINT, c.old_int);
    c.caught_term = take_over(SIGTERM, c.old_term);
}

void release_interrupts(interrupt_catcher& c) {
    if (c.caught_int) sigaction(SIGINT, &c.old_int, nullptr);
    if (c.caught_term) sigaction(SIGTERM, &c.old_term, nullptr);
    c.caught_int = c.caught_term = false;
}

int interrupt_requested(interrupt_catcher& c) noexcept {
#ifdef __EMSCRIPTEN__
    // In the page a Stop raises SIGINT from the browser's side, which can act only while
    // the program gives it its turn: now and then, between records. The clock is a call out
    // to JavaScript that costs more than a small record, so it is read every 256th record.
    static auto turn_given = std::chrono::steady_clock::now();
    static unsigned calls = 0;
    if (++calls % 256 == 0) {
        if (auto now = std::chrono::steady_clock::now();
            now - turn_given > std::chrono::milliseconds(50)) {
            page_turn();
            turn_given = now;
        }
    }
#endif
    if (c.signal != 0 || interrupts == 0) return c.signal;
    int signal = last_signal;
    if (c.caught_int) set_default(SIGINT);
    if (c.caught_term) set_default(SIGTERM);
    if (interrupts > 1) {
        raise(signal);  // ends the program: both signals have their default effect now
    }
    c.signal = signal;
    c.noticed = std::chrono::steady_clock::now();
    return signal;
}

const char* signal_name(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            static char name[24];
            std::snprintf(name, sizeof name, "signal %d", signal);
            return name;
    }
}
