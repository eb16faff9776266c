#include "training.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "committee_passes.h"
#include "learning_rule.h"
#include "shuffle.h"

namespace {

// After an interrupt the pass under way goes on to its end, unless that takes longer than this.
constexpr std::chrono::milliseconds interrupt_grace{500};

// `mismatch`: the message when the model is sized already and the header does not fit it.
void read_header_or_abort(trainer& t, const char* mismatch) {
    committee_model& m = t.model;
    pattern_header h = header_of(m);
    const pattern_header before = h;
    bool first = m.weights.empty();
    if (!read_header(t.reader, h)) abort_run("pattern file has no readable header!");
    if (h.committee_count < 1 || h.row_count < 1 || h.column_count < 1)
        abort_run("pattern file header has a count below 1!");
    if (!first && h != before) abort_run(mismatch);
    m.committee_count = h.committee_count;
    m.row_count = h.row_count;
    m.column_count = h.column_count;
}

// With --shuffle, every record in memory and this pass's order drawn: a file changed since
// the last pass is parsed whole again.
void order_pass(trainer& t) {
    record_cache& cache = t.reader.cache;
    if (!cache.valid || !cache.complete) {
        // Held whole in memory even where the reader would read the text every pass.
        cache.enabled = true;
        read_header_or_abort(t, "pattern file header changed during training!");
        if (!cache_every_record(t.reader, t.parsed))
            abort_run("option --shuffle needs every training record in memory: they do not fit!");
        read_header_or_abort(t, "pattern file header changed during training!");
    }
    shuffle_generator g = pass_generator(t.settings.shuffle_seed, t.state.pass_count + 1);
    shuffled_order(g, uint32_t(cache.codes.size()), &cache.order);
}

// A pass starts from the file's first byte with no sums formed ahead. The model is sized by
// the first header; a file rewritten since cannot be trained.
void start_pass(trainer& t) {
    t.state.missed = 0;
    read_header_or_abort(t, "pattern file header changed during training!");
    if (t.settings.shuffle) order_pass(t);
    empty_batch(t.batch);
}

// -o ends a pass at its first missed record.
bool pass_ends_early(trainer& t) {
    if (t.state.pattern_wrong && t.settings.start_over) return true;
    return interrupt_cuts_pass(t);
}

// The pass is counted, for the model too, with the codes its records held and its line of
// the history.
void end_pass(trainer& t) {
    t.state.pass_count += 1;
    t.model.passes = t.state.pass_count;
    t.model.history.push_back({t.state.pass_count, t.state.missed, t.reader.pattern_count, -1});
    merge_codes(t.state.seen_codes, &t.model.known_codes);
}

// Answers the validation set after a pass when one is given and the pass is due (every
// --validate-every-th, and the last), and notes the best.
void validate_pass(trainer& t, bool last) {
    training_state& s = t.state;
    s.pass_validated = false;
    if (!t.validation || s.pass_cut) return;
    if (!last && s.pass_count % t.settings.validate_every != 0) return;
    const int threads = validation_threads(t.model, t.settings.threads, t.validation->codes.size());
    s.validated = validate(t.model, *t.validation, t.settings.known_codes, threads, &t.answering);
    s.pass_validated = true;
    t.model.history.back().validation = accuracy_percent(s.validated);
    note_validated_pass(s.best, s.pass_count, s.validated, t.model, t.settings.keep_best);
}

// The pass line, or with --quiet the progress line, of the pass just made.
void report_pass(trainer& t) {
    const training_state& s = t.state;
    const double validation = s.pass_validated ? accuracy_percent(s.validated) : -1;
    if (t.progress) {
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - s.started;
        show_progress(*t.progress, progress_line(s.pass_count, s.missed, t.reader.pattern_count,
                                                 elapsed.count(), validation));
    }
    if (!t.settings.quiet && t.settings.log_level <= 1) {
        int64_t n = count_connections(t.model);
        std::fprintf(t.out, "\npass # %lld\tmissed %lld\tcons=%lld\tnew=%lld",
                     (long long)s.pass_count, (long long)s.missed, (long long)n,
                     (long long)(n - s.previous_connections));
        if (s.pass_validated) std::fprintf(t.out, "\tvalidation %.2f%%", validation);
        t.state.previous_connections = n;
        std::fflush(t.out);
    }
}

void make_pass(trainer& t) {
    start_pass(t);
    const int threads = lane_threads(t);
    const auto started = std::chrono::steady_clock::now();
    if (threads > 0) {
        make_pass_by_committee(t, threads);
    } else {
        while (next_training_record(t.reader, t.parsed, &t.record)) {
            train_record(t);
            if (pass_ends_early(t)) break;
        }
    }
    note_pass_time(t, threads, started);
    // A pass that met damaged data is no pass: the model of the passes before it stands.
    if (t.reader.scanner.damaged)
        abort_run("pattern file's compressed data is damaged or cut short!");
    end_pass(t);
}

}  // namespace

void train(trainer& t) {
    prepare_training(t);
    run_training(t);
}

void prepare_training(trainer& t) {
    const uint64_t cache_budget = t.settings.cache_budget;
    limit_cache(t.reader,
                cache_budget ? cache_budget : memory_budget_bytes(t.settings.memory_budget));
    if (t.settings.load_model_name.empty()) {
        read_header_or_abort(t, "pattern file header changed during training!");
        build_committees(t.model, t.settings.tlus_per_committee, t.settings.memory_budget, t.out);
    } else {
        // Going on from a loaded model, whose sizes the file must have.
        read_header_or_abort(t, "pattern file header does not match the model's sizes!");
        t.state.previous_connections = count_connections(t.model);
        // Passes are numbered on from where the model left off.
        t.state.pass_count = t.state.first_pass = t.model.passes;
    }
    size_record(t.parsed, t.model.element_count);
}

void run_training(trainer& t) {
    t.batch.threads = batch_threads(t.model, t.settings.threads);
    t.batch.by_work = t.settings.threads == 0;
    // A first pass forms its sums in batches too, with the records parsed ahead.
    if (!t.model.plain_sums) t.reader.cache.read_ahead = batch_images;
    std::time_t start = std::time(nullptr);
    t.state.started = std::chrono::steady_clock::now();
    training_state& s = t.state;
    bool limited = false, out_of_patience = false;
    catch_interrupts(s.interrupts);
    // All before the passes is out once the interrupts are caught.
    std::fflush(t.out);
    const int64_t patience = t.settings.patience;
    try {
        for (;;) {
            if (t.settings.pass_limit > 0 && s.pass_count - s.first_pass >= t.settings.pass_limit)
                abort_run("pass limit reached!");
            if (s.pass_count == INT64_MAX)
                abort_run("the model has made the most passes it counts!");
            if (t.before_pass) t.before_pass();
            make_pass(t);
            const bool clean = s.missed == 0 && !s.pass_cut,
                       interrupted = !clean && interrupt_requested(s.interrupts);
            limited = !clean && !interrupted && t.settings.max_passes > 0 &&
                      s.pass_count - s.first_pass >= t.settings.max_passes;
            validate_pass(t, clean || interrupted || limited);
            report_pass(t);
            if (t.pictures) note_pass(*t.pictures, t.model.history.back());
            if (clean || interrupted || limited) break;
            out_of_patience = patience > 0 && s.best.since >= patience;
            if (out_of_patience) break;
        }
    } catch (...) {
        release_interrupts(s.interrupts);
        if (t.progress) end_progress(*t.progress);  // the abort message on a line of its own
        throw;
    }
    release_interrupts(s.interrupts);
    stop_workers(t.batch.workers);
    if (t.progress) end_progress(*t.progress);
    const long long missed = s.missed, read = t.reader.pattern_count;
    if (limited)
        std::fprintf(t.out,
                     "\ntraining stopped by --max-passes=%lld before a clean pass: the last pass "
                     "missed %lld of %lld records",
                     (long long)t.settings.max_passes, missed, read);
    else if (s.interrupts.signal != 0)
        std::fprintf(t.out,
                     "\ntraining stopped by %s before a clean pass: the last pass%s missed %lld "
                     "of %lld records",
                     signal_name(s.interrupts.signal), s.pass_cut ? ", cut short," : "", missed,
                     read);
    else if (out_of_patience)
        std::fprintf(t.out,
                     "\ntraining stopped by --patience=%lld before a clean pass: the last pass "
                     "missed %lld of %lld records; no validated pass since pass # %lld (%.2f%%) "
                     "did better",
                     (long long)patience, missed, read, (long long)s.best.pass,
                     accuracy_percent(s.best.score));
    const bool kept = t.settings.keep_best && s.best.pass != 0;
    if (kept) restore_best(s.best, t.model);
    if (t.pictures)
        finish_curve(*t.pictures, kept ? s.best.pass : 0,
                     kept ? accuracy_percent(s.best.score) : 0);
    std::time_t end = std::time(nullptr);
    std::fprintf(t.out, "\n");
    std::fprintf(t.out, "\ntraining completed in %ld seconds.\n", (long)(end - start));
    print_statistics(t);
}

void train_record(trainer& t) {
    set_desired_bits(t.model, t.record.code);
    add_code(t.state.seen_codes, learned_code(t.record.code, t.model.committee_count));
    t.state.work += int64_t(t.model.groups) * group_lanes * t.model.element_count;
    t.batch.corrected.clear();
    t.batch.fresh.clear();
    if (answer_record(t)) check_pattern(t);
    if (t.state.pattern_wrong) refresh_batch(t.batch, t.model);
    if (t.settings.work_limit > 0 && t.state.work > t.settings.work_limit)
        abort_run("work limit reached!");
}

bool interrupt_cuts_pass(trainer& t) {
    // An interrupt lets the pass run on a moment.
    if (interrupt_requested(t.state.interrupts) &&
        std::chrono::steady_clock::now() - t.state.interrupts.noticed > interrupt_grace) {
        t.state.pass_cut = true;
        return true;
    }
    return false;
}

bool answer_record(trainer& t) {
    committee_model& m = t.model;
    t.state.pattern_wrong = false;
    const float* sums =
        m.plain_sums ? nullptr : batch_sums_for(t.batch, m, t.reader.cache, t.record);
    if (!sums) return respond_to(m, t.record.image);
    // Only corrections look at the sums of the model.
    if (!votes_from_sums(m, sums)) return false;
    std::copy(sums, sums + m.groups * group_lanes, m.sums.begin());
    return true;
}

void check_pattern(trainer& t) {
    committee_model& m = t.model;
    t.state.pattern_wrong = false;
    for (int i = 0; i < m.committee_count; ++i) {
        if (m.output_bits[i] != m.desired_bits[i]) {
            // Only corrections use the norm: a right record never needs it, and a record the
            // cache replays needs it worked out once.
            if (!t.state.pattern_wrong) {
                float* known = t.record.norm;
                if (known && !std::isnan(*known)) {
                    m.pattern_norm_sq = *known;
                } else {
                    const float* image = t.record.image;
                    m.pattern_norm_sq = dot_product(image, image, m.element_count);
                    if (known) *known = m.pattern_norm_sq;
                }
            }
            t.state.pattern_wrong = true;
            t.state.misrecognitions += 1;
            correct_committee(t, i);
        }
    }
    if (t.state.pattern_wrong) {
        t.state.missed += 1;
        if (t.log)
            log_missed(t);
        else if (!t.settings.quiet && t.settings.log_level <= 2)
            print_missed(t.out, m.output_bits, m.desired_bits);
    }
}

void print_missed(FILE* out, const std::vector<int16_t>& output_bits,
                  const std::vector<int16_t>& desired_bits) {
    // As print_code prints them, in one write: a line for each missed record.
    char line[1 + 2 * code_text_room(7)] = "\n";
    char* end = put_code(line + 1, "varnok ", category_code(output_bits));
    end = put_code(end, "really ", category_code(desired_bits));
    std::fwrite(line, 1, size_t(end - line), out);
}

void print_statistics(const trainer& t) {
    const committee_model& m = t.model;
    long long tlus = (long long)m.tlu_total;
    std::fprintf(t.out, "\nnumber of committees:\t%d", m.committee_count);
    std::fprintf(t.out, "\nnumber of tlu's total:\t%lld", tlus);
    std::fprintf(t.out, "\nnumber of elements:\t%lld", tlus * m.element_count);
    std::fprintf(t.out, "\nnumber of connections:\t%lld", (long long)count_connections(m));
    std::fprintf(t.out, "\n");
    std::fprintf(t.out, "\nnumber of passes thru file: %lld", (long long)t.state.pass_count);
    std::fprintf(t.out, "\nnumber of patterns in file: %lld", (long long)t.reader.pattern_count);
    std::fprintf(t.out, "\nnumber of mis-recognitions: %lld", (long long)t.state.misrecognitions);
    std::fprintf(t.out, "\nnumber of tlu adjustments:  %lld", (long long)t.state.adjustments);
    std::fprintf(t.out, "\nmaximum element magnitude:  %f", double{m.maxel});
    const best_pass& best = t.state.best;
    if (t.settings.keep_best && best.pass != 0)
        std::fprintf(t.out,
                     "\nkept the model of pass # %lld: validation accuracy %.2f%% (%lld/%lld)",
                     (long long)best.pass, accuracy_percent(best.score),
                     (long long)best.score.right, (long long)best.score.records);
    std::fprintf(t.out, "\n");
}
