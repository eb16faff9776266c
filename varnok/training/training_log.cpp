/*
 * Turns training events and results into the text written to one output stream. The constructor
 * fixes from the settings which kinds of line are printed, and the event methods and the pass line
 * then test those flags, while the stop, time and statistics functions print whatever the
 * settings. Nearly every message begins with its newline instead of ending with one, so the last
 * line stays open until the next message or the closing newline of the statistics.
 */
#include "training/training_log.h"

#include "io/category_code.h"
#include "threads/interrupts.h"

// Quiet clears all four flags. Otherwise level 0 prints missed and pass lines, level 1 adds
// maxima, level 2 drops the pass lines, and from level 3 on only maxima and corrections remain.
training_log::training_log(FILE* o, const run_settings& s)
    : out(o),
      maxel_lines(!s.quiet && s.log_level != 0),
      lu_lines(!s.quiet && s.log_level >= 3),
      missed_lines(!s.quiet && s.log_level <= 2),
      pass_lines(!s.quiet && s.log_level <= 1) {
    wants_maxima = maxel_lines;
    wants_corrections = lu_lines;
}

void training_log::new_maximum(float x) {
    // Written as a negated comparison so that a NaN is turned away too. With maxel at 2, another 2
    // prints nothing and 2.5 prints and becomes the new bound, which rises even when the lines are
    // off.
    if (!(x > maxel)) return;
    maxel = x;
    if (maxel_lines) std::fprintf(out, "\nmaxel=%f", double{x});
}

void training_log::corrected(int committee, int tlu, float coefficient) {
    if (lu_lines)
        std::fprintf(out, "\n\tcom=%d\tlu=%d\tlambda=%g", committee, tlu, double{coefficient});
}

void training_log::missed(const std::vector<int16_t>& output, const std::vector<int16_t>& desired) {
    // The 7 in the buffer size below is the length of each label, "varnok " and "really "; a
    // longer label needs more room there.
    if (!missed_lines) return;
    // As print_code prints them, in one write: a line for each missed record.
    char line[1 + 2 * code_text_room(7)] = "\n";
    char* end = put_code(line + 1, "varnok ", category_code(output));
    end = put_code(end, "really ", category_code(desired));
    // The length comes from the end pointer, so the text needs no terminating null.
    std::fwrite(line, 1, size_t(end - line), out);
}

void log_pass(training_log& log, int64_t pass, int64_t missed, const committee_model& model,
              int64_t* connections, double validation) {
    // Returning here also skips the connection count and leaves *connections as it was.
    if (!log.pass_lines) return;
    const int64_t n = count_connections(model);
    // With 40 connections before and 46 now, this prints cons=46 and new=6; the difference is
    // negative when connections were lost.
    std::fprintf(log.out, "\npass # %lld\tmissed %lld\tcons=%lld\tnew=%lld", (long long)pass,
                 (long long)missed, (long long)n, (long long)(n - *connections));
    if (validation >= 0) std::fprintf(log.out, "\tvalidation %.2f%%", validation);
    *connections = n;
    // Flushed so that each pass shows as soon as it ends, even when the output is a file or pipe.
    std::fflush(log.out);
}

void log_stop(const training_log& log, const training_stop& stop) {
    FILE* out = log.out;
    const long long missed = stop.missed, read = stop.records;
    using reason = training_stop::reason;
    // A clean stop matches no branch and prints nothing. The patience branch reads stop.best,
    // which must not be null there.
    if (stop.why == reason::max_passes)
        std::fprintf(out,
                     "\ntraining stopped by --max-passes=%lld before a clean pass: the last pass "
                     "missed %lld of %lld records",
                     (long long)stop.limit, missed, read);
    else if (stop.why == reason::signal)
        std::fprintf(out,
                     "\ntraining stopped by %s before a clean pass: the last pass%s missed %lld "
                     "of %lld records",
                     signal_name(stop.signal), stop.pass_cut ? ", cut short," : "", missed, read);
    else if (stop.why == reason::patience)
        std::fprintf(out,
                     "\ntraining stopped by --patience=%lld before a clean pass: the last pass "
                     "missed %lld of %lld records; no validated pass since pass # %lld (%.2f%%) "
                     "did better",
                     (long long)stop.limit, missed, read, (long long)stop.best->pass,
                     accuracy_percent(stop.best->score));
}

void log_completed(const training_log& log, long seconds) {
    // The first newline ends the line left open; the one in the next call makes a blank line.
    std::fprintf(log.out, "\n");
    std::fprintf(log.out, "\ntraining completed in %ld seconds.\n", seconds);
}

void log_statistics(const training_log& log, const committee_model& m,
                    const training_totals& totals) {
    FILE* out = log.out;
    // Widened first so that the product with element_count below is formed in 64 bits.
    long long tlus = (long long)m.tlu_total;
    std::fprintf(out, "\nnumber of committees:\t%d", m.committee_count);
    std::fprintf(out, "\nnumber of tlu's total:\t%lld", tlus);
    std::fprintf(out, "\nnumber of elements:\t%lld", tlus * m.element_count);
    std::fprintf(out, "\nnumber of connections:\t%lld", (long long)count_connections(m));
    std::fprintf(out, "\n");
    std::fprintf(out, "\nnumber of passes thru file: %lld", (long long)totals.passes);
    std::fprintf(out, "\nnumber of patterns in file: %lld", (long long)totals.patterns);
    std::fprintf(out, "\nnumber of mis-recognitions: %lld", (long long)totals.misrecognitions);
    std::fprintf(out, "\nnumber of tlu adjustments:  %lld", (long long)totals.adjustments);
    std::fprintf(out, "\nmaximum element magnitude:  %f", double{m.maxel});
    if (const best_pass* kept = totals.kept)
        std::fprintf(out, "\nkept the model of pass # %lld: validation accuracy %.2f%% (%lld/%lld)",
                     (long long)kept->pass, accuracy_percent(kept->score),
                     (long long)kept->score.right, (long long)kept->score.records);
    std::fprintf(out, "\n");
}
