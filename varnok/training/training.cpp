#include "training/training.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "io/shuffle.h"
#include "model/run_error.h"
#include "training/committee_passes.h"
#include "training/usual_pass.h"

namespace {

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
    t.state.widened = 0;
    t.log.maxel = t.model.maxel;
    read_header_or_abort(t, "pattern file header changed during training!");
    if (t.settings.shuffle) order_pass(t);
    empty_batch(t.batch);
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
    log_pass(t.log, s.pass_count, s.missed, t.model, &t.state.previous_connections, validation);
}

// The way of the pass about to start, chosen once: committee by committee when it can be made
// so to the same bytes and pays, else the usual way.
pass_plan plan_pass(trainer& t) {
    if (reads_every_record_first(t)) {
        // Records that do not fit are read again by the usual way, as every pass then does.
        read_every_record(t);
        read_header_or_abort(t, "pattern file header changed during training!");
    }
    const int threads = committee_threads(t);
    if (threads > 0) return {&committee_pass, threads};
    return {&usual_pass, 0};
}

void make_pass(trainer& t) {
    start_pass(t);
    // Counted over the model's passes, so that a resumed run shrinks on from where it was.
    t.method.scale = shrink_scale(t.settings.shrink, t.state.pass_count + 1);
    const pass_plan plan = plan_pass(t);
    const auto started = std::chrono::steady_clock::now();
    plan.way->make(t, plan.threads);
    note_pass_time(t, plan.threads, started);
    // A pass that met damaged data is no pass: the model of the passes before it stands.
    if (t.reader.scanner.damaged)
        abort_run("pattern file's compressed data is damaged or cut short!");
    end_pass(t);
}

// The passes, until a clean one, an interrupt, --max-passes or --patience ends them.
training_stop make_passes(trainer& t) {
    training_state& s = t.state;
    training_stop stop;
    for (;;) {
        if (t.settings.pass_limit > 0 && s.pass_count - s.first_pass >= t.settings.pass_limit)
            abort_run("pass limit reached!");
        if (s.pass_count == INT64_MAX) abort_run("the model has made the most passes it counts!");
        if (t.before_pass) t.before_pass();
        make_pass(t);
        // With a margin a pass is clean only when it widened none: its model is the last one.
        const bool clean = s.missed == 0 && s.widened == 0 && !s.pass_cut,
                   interrupted = !clean && interrupt_requested(s.interrupts);
        const bool limited = !clean && !interrupted && t.settings.max_passes > 0 &&
                             s.pass_count - s.first_pass >= t.settings.max_passes;
        validate_pass(t, clean || interrupted || limited);
        report_pass(t);
        if (t.pictures) note_pass(*t.pictures, t.model.history.back(), t.model);
        if (limited) {
            stop.why = training_stop::reason::max_passes;
            stop.limit = t.settings.max_passes;
        }
        if (clean || interrupted || limited) break;
        if (t.settings.patience > 0 && s.best.since >= t.settings.patience) {
            stop.why = training_stop::reason::patience;
            stop.limit = t.settings.patience;
            stop.best = &s.best;
            break;
        }
    }
    // A signal that came during the last pass is told unless --max-passes ended training first.
    if (stop.why != training_stop::reason::max_passes && s.interrupts.signal != 0) {
        stop.why = training_stop::reason::signal;
        stop.signal = s.interrupts.signal;
        stop.pass_cut = s.pass_cut;
    }
    stop.missed = s.missed;
    stop.records = t.reader.pattern_count;
    return stop;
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
    size_response(t.model, &t.response);
}

void run_training(trainer& t) {
    // As the settings stand now: a harness may change them after making the trainer.
    t.method = {t.settings.increment, t.settings.absolute, t.settings.lambda};
    t.log = training_log(t.out, t.settings);
    t.batch.threads = batch_threads(t.model, t.settings.threads);
    t.batch.by_work = t.settings.threads == 0;
    // A first pass forms its sums in batches too, with the records parsed ahead.
    if (!plain_way(t.model)) t.reader.cache.read_ahead = batch_images;
    std::time_t start = std::time(nullptr);
    t.state.started = std::chrono::steady_clock::now();
    training_state& s = t.state;
    catch_interrupts(s.interrupts);
    // All before the passes is out once the interrupts are caught.
    std::fflush(t.out);
    training_stop stop;
    try {
        stop = make_passes(t);
    } catch (...) {
        release_interrupts(s.interrupts);
        if (t.progress) end_progress(*t.progress);  // the abort message on a line of its own
        throw;
    }
    release_interrupts(s.interrupts);
    stop_workers(t.batch.workers);
    end_committee_passes(t);
    if (t.progress) end_progress(*t.progress);
    log_stop(t.log, stop);
    const bool kept = t.settings.keep_best && s.best.pass != 0;
    if (kept) restore_best(s.best, t.model);
    if (t.pictures)
        finish_curve(*t.pictures, kept ? s.best.pass : 0,
                     kept ? accuracy_percent(s.best.score) : 0);
    std::time_t end = std::time(nullptr);
    log_completed(t.log, long(end - start));
    log_statistics(t.log, t.model,
                   {s.pass_count, t.reader.pattern_count, s.misrecognitions, s.adjustments,
                    kept ? &s.best : nullptr});
}
