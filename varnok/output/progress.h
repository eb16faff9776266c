#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

/// Training's progress for --quiet, on standard error: one line per pass, rewritten in place
/// when standard error is a terminal.
struct progress_display {
    FILE* err = nullptr;    ///< null: no progress shown
    bool in_place = false;  ///< a terminal: each line overwrites the one before
    size_t shown = 0;       ///< length of the line standing on the terminal
};

/// "pass N: missed M of R records (P%), S s", with ", validation V%" before the time when
/// `validation` is not negative.
std::string progress_line(int64_t pass, int64_t missed, int64_t records, double seconds,
                          double validation = -1);

/// Shows `line`: after "\r", padded with blanks over a longer line before it, when in place;
/// else on a line of its own.
void show_progress(progress_display& d, const std::string& line);

/// Ends the line standing on a terminal, so that what follows starts on a fresh one.
void end_progress(progress_display& d);
