/*
 * Formats the line that reports a pass and shows it either in place, overwriting the previous one,
 * or as a line of its own. `shown` holds the length of the open line between calls.
 */
#include "output/progress.h"

std::string progress_line(int64_t pass, int64_t missed, int64_t records, double seconds,
                          double validation) {
    char line[192], held_out[40] = "";
    // Without records the share is 0 rather than a division by zero.
    double share = records ? 100.0 * double(missed) / double(records) : 0.0;
    if (validation >= 0)
        std::snprintf(held_out, sizeof held_out, ", validation %.2f%%", validation);
    std::snprintf(line, sizeof line, "pass %lld: missed %lld of %lld records (%.2f%%)%s, %.1f s",
                  (long long)pass, (long long)missed, (long long)records, share, held_out, seconds);
    return line;
}

void show_progress(progress_display& d, const std::string& line) {
    if (!d.err) return;
    if (d.in_place) {
        // Blanks cover what a longer line left behind: 47 characters after 50 need 3.
        size_t pad = d.shown > line.size() ? d.shown - line.size() : 0;
        std::fprintf(d.err, "\r%s%*s", line.c_str(), int(pad), "");
        d.shown = line.size();
    } else {
        std::fprintf(d.err, "%s\n", line.c_str());
    }
    std::fflush(d.err);
}

void end_progress(progress_display& d) {
    if (d.err && d.in_place && d.shown > 0) std::fprintf(d.err, "\n");
    // Cleared so that a second call adds no empty line.
    d.shown = 0;
}
