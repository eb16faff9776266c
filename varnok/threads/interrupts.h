#pragma once

#include <signal.h>

#include <chrono>

/// What SIGINT and SIGTERM do while training runs: the first one asks training to stop (and
/// gives both signals back their default effect, so that a second ends the program at once);
/// outside training they keep the effect they had. A signal the program was started with
/// ignored stays ignored.
struct interrupt_catcher {
    struct sigaction old_int {};
    struct sigaction old_term {};
    bool caught_int = false, caught_term = false;  ///< the handler stands in for the old one
    int signal = 0;                                ///< the signal noticed, 0 before one came
    std::chrono::steady_clock::time_point noticed{};
};

/// Puts the handler in place; it only records the signal.
void catch_interrupts(interrupt_catcher& c);

/// Gives both signals back what they did before catch_interrupts.
void release_interrupts(interrupt_catcher& c);

/// Looked at after every record: the signal that asked training to stop, or 0. A second one
/// that came before the first was noticed ends the program now, by that signal. (Never
/// throws: so the page's build calls it without its exceptions' round trip.)
int interrupt_requested(interrupt_catcher& c) noexcept;

/// "SIGINT", "SIGTERM" or "signal N".
const char* signal_name(int signal);
