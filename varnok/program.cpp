/*
 * Drives a whole run over one varnok_state handed down by reference. A request for help or version
 * is answered alone; otherwise run_phases parses and checks the settings, then loads, trains,
 * saves, recognizes and scores in that order, each step working on the model the one before it
 * left. A step that cannot go on calls abort_run, whose run_aborted exception ends in run_program
 * as a message on `err` and exit code 1. Input files sit in open_file handles, so they are closed
 * on that way out too.
 */
#include "program.h"

#include <unistd.h>

#include <memory>

#include "command_line.h"
#include "long_options.h"
#include "model_file.h"
#include "recognition.h"
#include "replacing_file.h"
#include "scoring.h"

namespace {

// --help and --version answer alone, with no title block, and nothing else runs; a run whose
// arguments are refused is not one of them.
bool answer_info_request(int argc, const char* const* argv, FILE* out) {
    // Parsed into a throwaway run_settings, which leaves the real settings untouched for
    // run_phases. A refusal is not reported here: run_phases parses the same arguments again and
    // aborts with it, after the title block.
    run_settings probe;
    if (!parse_arguments(probe, argc, argv).empty()) return false;
    switch (probe.info) {
        case run_settings::info_request::help:
            print_usage(out);
            print_long_options(out);
            return true;
        case run_settings::info_request::version:
            print_version(out);
            return true;
        case run_settings::info_request::none:
            break;
    }
    return false;
}

struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};
using open_file = std::unique_ptr<FILE, file_closer>;

// Closes `file` and gives the result, as the classic run's exit code is.
int close_file(open_file& file) {
    // release() empties the handle before the close, so the deleter cannot close the same FILE a
    // second time. The handle must hold a file.
    return std::fclose(file.release());
}

void load_or_abort(varnok_state& state, FILE* out) {
    const run_settings& s = state.settings;
    committee_model& m = state.model;
    std::string fault = load_model(s.load_model_name, s.memory_budget, m);
    if (!fault.empty()) abort_run(fault);
    // A count of 0 asks for nothing and the model's own count stands; -t5 with a model of 7 TLUs
    // aborts.
    if (s.tlus_per_committee != 0 && s.tlus_per_committee != m.tlus_per_committee)
        abort_run("-t does not match the model's TLUs per committee!");
    std::fprintf(out, "\nloaded model %s: %d committees of %d TLUs, %d x %d images\n",
                 s.load_model_name.c_str(), m.committee_count, m.tlus_per_committee, m.row_count,
                 m.column_count);
}

// Files the run writes, tried before any training so that a typo costs nothing.
void check_output_paths(const run_settings& s) {
    struct {
        const std::string& path;
        const char* what;
    } outputs[] = {{s.save_model_name, "model file"},
                   {s.predictions_file_name, "predictions file"}};
    for (const auto& o : outputs) {
        if (o.path.empty()) continue;
        std::string fault = check_replaceable(o.path);
        if (!fault.empty()) abort_run(std::string("can't write ") + o.what + ": " + fault + "!");
    }
}

// The recognition phase, its answers also written to the predictions file when one is named.
int recognize_into_predictions(varnok_state& state, FILE* out) {
    const run_settings& s = state.settings;
    replacing_file predictions;
    if (!s.predictions_file_name.empty()) {
        std::string fault = open_replacing(predictions, s.predictions_file_name);
        if (!fault.empty()) abort_run("can't write predictions file: " + fault + "!");
    }
    int closed = recognize(s, state.model, state.reader, out, predictions.file);
    // Committed only once recognize has returned: an abort inside it leaves by exception, before
    // this point.
    if (predictions.file) {
        std::string fault = commit_replacing(predictions);
        if (!fault.empty()) abort_run("can't write predictions file: " + fault + "!");
    }
    return closed;
}

int run_phases(varnok_state& state, int argc, const char* const* argv, FILE* out, FILE* err) {
    // A reference, bound before the parse fills the settings; a copy taken here would keep the
    // values from before it.
    const run_settings& s = state.settings;
    std::string refused = parse_arguments(state.settings, argc, argv);
    if (!refused.empty()) abort_run(refused);
    check_settings(s);
    open_file training;
    if (!s.pattern_file_name.empty()) {
        training.reset(open_pattern_file(s.pattern_file_name));
        if (!training) abort_run("can't open pattern file!");
    }
    if (!s.load_model_name.empty()) load_or_abort(state, out);
    if (s.known_codes && !training && state.model.known_codes.empty())
        abort_run(
            "option --known-codes needs a model that knows its codes: this one was saved "
            "without them!");
    check_output_paths(s);
    open_file scored;
    // Without training the loaded model already has its sizes. With training the opening waits
    // until prepare_training has run.
    if (!s.score_file_name.empty() && !training)
        scored.reset(open_score_file(s.score_file_name, state.model));
    int closed = 0;
    if (training) {
        attach_reader(state.reader, training.get());
        progress_display progress;
        if (s.quiet) progress = {err, isatty(fileno(err)) == 1};
        trainer t{s, state.model, state.reader, state.training, out};
        // The trainer keeps a pointer to `progress`, which is declared before `t` and so outlives
        // it.
        if (s.quiet) t.progress = &progress;
        prepare_training(t);
        // Sized now: the score and validation files must fit before any pass is made.
        if (!s.score_file_name.empty())
            scored.reset(open_score_file(s.score_file_name, state.model));
        if (!s.validation_file_name.empty()) {
            load_validation(s.validation_file_name, state.model, s.memory_budget,
                            &state.validation);
            t.validation = &state.validation;
        }
        run_training(t);
        closed = close_file(training);
    }
    // Saved ahead of recognition and scoring, so an abort in either finds the trained model
    // already written.
    if (!s.save_model_name.empty()) {
        std::string fault = save_model(state.model, s.save_model_name);
        if (!fault.empty()) abort_run(fault);
    }
    if (!s.remember_file_name.empty()) closed = recognize_into_predictions(state, out);
    if (scored) {
        print_score(s.score_file_name, score_records(scored.get(), state.model, s.known_codes),
                    out);
        closed = close_file(scored);
    }
    return closed == 0 ? 0 : 1;
}

}  // namespace

int run_program(varnok_state& state, int argc, const char* const* argv, FILE* out, FILE* err) {
    if (answer_info_request(argc, argv, out)) {
        // Buffered text may fail to reach its target only at the flush, and ferror still remembers
        // a write that failed earlier.
        if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
        std::fprintf(err, "Aborting: can't write output!\n");
        return 1;
    }
    print_title(out);
    std::fprintf(out, "\nInvoked By:");
    for (int a = 1; a < argc; ++a) std::fprintf(out, " %s", argv[a]);
    std::fprintf(out, "\nelement type is %s", "ELTYPE");
    std::fprintf(out, "\n");
    int code = 0;
    try {
        if (argc < 2) {
            print_usage(out);
        } else {
            code = run_phases(state, argc, argv, out, err);
        }
        // Output that could not be written is no success.
        if (std::fflush(out) != 0 || std::ferror(out)) abort_run("can't write output!");
    } catch (const run_aborted& e) {
        // What was printed so far goes out before the message, which keeps their order when both
        // streams share a terminal.
        std::fflush(out);
        std::fprintf(err, "Aborting: %s\n", e.what());
        return 1;
    }
    return code;
}
