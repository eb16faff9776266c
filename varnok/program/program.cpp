#include "program/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "io/fault_message.h"
#include "io/replacing_file.h"
#include "io/same_file.h"
#include "model/model_file.h"
#include "output/recognition.h"
#include "output/scoring.h"
#include "program/command_line.h"
#include "program/long_options.h"

namespace {

// The pictures' files and the run's name from the settings; nothing is written yet.
void start_pictures(varnok_pictures& p, const run_settings& s, FILE* err) {
    // The options that make the model, not the many that only say where things go.
    char method[64] = "";
    if (s.tlus_per_committee > 0)
        std::snprintf(method, sizeof method, " -t%d", int(s.tlus_per_committee));
    size_t used = std::strlen(method);
    if (s.increment != 0)
        std::snprintf(method + used, sizeof method - used, " -r%d", int(s.increment));
    else if (s.absolute)
        std::snprintf(method + used, sizeof method - used, " -a");
    else if (s.lambda != 0)
        std::snprintf(method + used, sizeof method - used, " -f%g", double(s.lambda));
    p.run = std::string("varnok") + method;
    if (!s.load_model_name.empty()) p.run += " --load-model=" + s.load_model_name;
    if (!s.pattern_file_name.empty()) p.run += " " + s.pattern_file_name;
    p.curve_file.path = s.plot_file_name;
    p.templates_file.path = s.templates_file_name;
    p.confusion_file.path = s.confusion_file_name;
    p.err = err;
}

// --help and --version answer alone, with no title block, and nothing else runs; a run whose
// arguments were refused is not one of them.
bool answer_info_request(const run_settings& settings, FILE* out) {
    switch (settings.info) {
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
    return std::fclose(file.release());
}

void load_or_abort(varnok_state& state, FILE* out) {
    const run_settings& s = state.settings;
    committee_model& m = state.model;
    std::string fault;
    if (!load_model(s.load_model_name, s.memory_budget, m, &fault)) abort_run(fault);
    if (s.tlus_per_committee != 0 && s.tlus_per_committee != m.tlus_per_committee)
        abort_run("-t does not match the model's TLUs per committee!");
    std::fprintf(out, "\nloaded model %s: %d committees of %d TLUs, %d x %d images\n",
                 s.load_model_name.c_str(), m.committee_count, m.tlus_per_committee, m.row_count,
                 m.column_count);
}

// What the messages call the book the answers are decoded by.
std::string book_name(const run_settings& s) {
    return s.code_book_file_name.empty() ? "the model's code book"
                                         : "code book " + s.code_book_file_name;
}

// The book is for the committees of the model, sized already.
void check_book_fits(const run_settings& s, const committee_model& m, const char* whose) {
    if (has_code_book(m) && m.book.committees != m.committee_count)
        abort_run(book_name(s) + " is for " + std::to_string(m.book.committees) + " committees; " +
                  whose + " has " + std::to_string(m.committee_count) + "!");
}

// --code-book's book, for the answers from now on; a loaded model that has one must have it.
void take_code_book(varnok_state& state) {
    const run_settings& s = state.settings;
    committee_model& m = state.model;
    if (s.code_book_file_name.empty()) return;
    code_book book;
    std::string fault;
    if (!read_code_book(s.code_book_file_name, &book, &fault))
        abort_run("code book " + fault + "!");
    if (has_code_book(m) && code_book_text(book) != code_book_text(m.book))
        abort_run(book_name(s) + " is not the one model " + s.load_model_name + " was saved with!");
    set_code_book(m, std::move(book));
    if (!m.weights.empty()) check_book_fits(s, m, "the model");
}

// Every record of `file` (the open file called `what`) is of a class of the book, or the run
// ends naming the first that is not.
void refuse_records_outside_book(const varnok_state& state, FILE* file, const std::string& what) {
    if (!has_code_book(state.model)) return;
    int16_t code = 0;
    const int64_t number = first_record_outside_book(file, state.model, &code);
    if (number != 0)
        abort_run(what + " record " + std::to_string(number) + " has code " + std::to_string(code) +
                  ", which is no word of " + book_name(state.settings) + "!");
}

// No output of a run may replace one of its inputs or another output: refused before anything
// runs, compared by device and inode. Going on from a model in place stays allowed: it is read
// whole first.
void check_inputs_survive(const run_settings& s) {
    struct named {
        std::string label;
        const std::string& path;
    };
    const std::string remembered =
        s.remember_file_name.empty() ? "" : with_default_extension(s.remember_file_name);
    std::vector<named> inputs = {{"the pattern file ", s.pattern_file_name},
                                 {"the remembering file ", remembered}},
                       outputs;
    for (const long_option& o : long_options()) {
        if (o.role == file_role::none) continue;
        (o.role == file_role::input ? inputs : outputs)
            .push_back({std::string("--") + o.name + "=", s.*o.file});
    }
    for (const named& o : outputs) {
        for (const named& i : inputs) {
            bool in_place = &o.path == &s.save_model_name && &i.path == &s.load_model_name;
            if (!in_place && same_file(o.path, i.path))
                abort_run(o.label + o.path + " would replace " + i.label + i.path + "!");
        }
    }
    // Nor may one output replace another: the answers the model just saved, say.
    auto option = [](const named& o) { return o.label.substr(0, o.label.size() - 1); };
    for (size_t a = 0; a < outputs.size(); ++a)
        for (size_t b = a + 1; b < outputs.size(); ++b)
            if (same_output(outputs[a].path, outputs[b].path))
                abort_run("options " + option(outputs[a]) + " and " + option(outputs[b]) +
                          " name the same file!");
}

void warn(FILE* err, const std::string& text) {
    std::fprintf(err, "Warning: %s\n", text.c_str());
}

// A device or FIFO (through any link): opening one may wait for the other end.
bool is_device_or_fifo(const std::string& name) {
    struct stat info;
    return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// refuse_records_outside_book for the file called `name`, opened again for it; a device or
// FIFO, which cannot be read twice, is not.
void refuse_file_outside_book(const varnok_state& state, const std::string& name,
                              const std::string& what) {
    if (!has_code_book(state.model) || is_device_or_fifo(name)) return;
    open_file file(open_for_reading(name));
    if (file) refuse_records_outside_book(state, file.get(), what);
}

// The remembering file, opened before training so that a typo costs nothing: a plain file at
// once; a FIFO or device, whose opening may wait for a writer, is only tried. A classic run
// (no long option) reports a file it cannot open after the training output, as it always has.
open_file open_remembering_early(const run_settings& s, FILE* err) {
    open_file file;
    const std::string name = with_default_extension(s.remember_file_name);
    if (is_device_or_fifo(name)) {
        if (!s.classic && access(name.c_str(), R_OK) != 0)
            abort_run("can't open remembering pattern file!");
        return file;
    }
    file.reset(open_remembering_file(s));
    if (!file && !s.classic) abort_run("can't open remembering pattern file!");
    if (file && starts_with_header(file.get()))
        warn(err, "remembering file " + name +
                      " starts with a header: probably a training file, whose images are not "
                      "read");
    return file;
}

// Files the run writes, tried before any training so that a typo costs nothing.
void check_output_paths(const run_settings& s) {
    for (const long_option& o : long_options()) {
        if (!o.checked_as || (s.*o.file).empty()) continue;
        std::string fault;
        if (!check_replaceable(s.*o.file, &fault))
            abort_run(std::string("can't write ") + o.checked_as + ": " + fault + "!");
    }
}

// The model file, opened with its space reserved (with the history of `passes_ahead` passes
// more), before training so that a save that cannot fit is refused before the work rather than
// after it. False with the message.
bool open_model_file(const run_settings& s, const committee_model& model, replacing_file& saved,
                     std::string* err, int64_t passes_ahead = 0) {
    std::string fault;
    if (open_replacing(saved, s.save_model_name, &fault) &&
        reserve_replacing(saved, model_file_bytes_at_most(model, passes_ahead), &fault))
        return true;
    *err = "can't write model file: " + fault + "!";
    return false;
}

// The history grows a line a pass: the room reserved for it is doubled before the pass that
// would outgrow it, so the model of the passes made always fits. A reserve that fails ends
// the run before that pass, and the model so far is saved in what was reserved.
constexpr int64_t passes_reserved_first = 64;

struct model_file_room {
    replacing_file& saved;
    const committee_model& model;
    int64_t history_reserved = 0;  // history lines the reservation covers

    void before_pass() {
        const auto lines = int64_t(model.history.size());
        if (!saved.file || saved.direct || lines < history_reserved) return;
        const int64_t ahead = std::max(lines, passes_reserved_first);
        std::string fault;
        if (!grow_reserve_replacing(saved, model_file_bytes_at_most(model, ahead), &fault))
            abort_run("can't write model file: " + fault + "!");
        history_reserved = lines + ahead;
    }
};

// The save after training, the model file opened now unless it was before; "" or the
// message.
std::string save_trained_model(const varnok_state& state, replacing_file& saved) {
    std::string fault;
    if (!saved.file && !open_model_file(state.settings, state.model, saved, &fault)) return fault;
    write_model_file(state.model, saved, &fault);
    return fault;
}

// A fault met after some passes ends the run, but the model trained so far is kept.
void save_before_abort(const varnok_state& state, replacing_file& saved, FILE* err) {
    if (!saved.file || state.training.pass_count == 0) return;
    std::string fault;
    if (write_model_file(state.model, saved, &fault))
        std::fprintf(err, "the model trained so far (%lld passes) is saved in %s\n",
                     (long long)state.training.pass_count, state.settings.save_model_name.c_str());
    else
        std::fprintf(err, "the model trained so far is not saved: %s\n", fault.c_str());
}

// The recognition phase, its answers also written to the predictions file when one is named.
int recognize_into_predictions(varnok_state& state, open_file& remembered, FILE* out) {
    const run_settings& s = state.settings;
    if (!remembered) remembered.reset(open_remembering_file(s));
    replacing_file predictions;
    std::string fault;
    if (!s.predictions_file_name.empty() &&
        !open_replacing(predictions, s.predictions_file_name, &fault))
        abort_run("can't write predictions file: " + fault + "!");
    int closed = recognize(remembered.release(), state.model, state.reader, out, predictions.file,
                           s.known_codes);
    if (predictions.file && !commit_replacing(predictions, &fault))
        abort_run("can't write predictions file: " + fault + "!");
    return closed;
}

// The files of a run's phases, opened before training where they can be.
struct phase_files {
    open_file training, remembered;
    replacing_file saved;
    open_file scored;
    std::vector<std::string> names;  ///< --class-names, when given
};

// Opened once the model has its sizes; --class-names must name every code it holds.
void open_scored(varnok_state& state, phase_files& files) {
    const run_settings& s = state.settings;
    files.scored.reset(open_score_file(s.score_file_name, state.model));
    refuse_records_outside_book(state, files.scored.get(), "score file");
    // With a book the matrix speaks in its labels, named as it names them or as FILE does.
    if (has_code_book(state.model)) files.names = book_label_names(state.model.book);
    if (!s.class_names_file_name.empty())
        files.names = read_class_names(s.class_names_file_name,
                                       largest_score_code(files.scored.get(), state.model) + 1);
}

// Checks the settings and opens the inputs, the model loaded when one is named: every fault
// that can be found before training is found now.
void open_inputs(varnok_state& state, phase_files& files, FILE* out, FILE* err) {
    const run_settings& s = state.settings;
    check_settings(s);
    check_inputs_survive(s);
    if (s.remember_name_missing)
        warn(err,
             "-q names no file (the name goes right after it, as in -qdistorted): no "
             "recognition phase");
    if (!s.pattern_file_name.empty()) {
        files.training.reset(open_for_reading(s.pattern_file_name));
        if (!files.training) abort_run("can't open pattern file!");
    }
    if (!s.remember_file_name.empty()) files.remembered = open_remembering_early(s, err);
    if (!s.load_model_name.empty()) load_or_abort(state, out);
    take_code_book(state);
    if (s.known_codes && !files.training && state.model.known_codes.empty() &&
        !has_code_book(state.model))
        abort_run(
            "option --known-codes needs a model that knows its codes: this one was saved "
            "without them!");
    check_output_paths(s);
    if (!s.score_file_name.empty() && !files.training) open_scored(state, files);
}

// The training phase; returns the result of closing the pattern file.
int training_phase(varnok_state& state, phase_files& files, FILE* out, FILE* err) {
    const run_settings& s = state.settings;
    attach_reader(state.reader, files.training.get(), "pattern file");
    progress_display progress;
    if (s.quiet) progress = {err, isatty(fileno(err)) == 1};
    trainer t{s, state.model, state.reader, state.training, out};
    if (s.quiet) t.progress = &progress;
    state.pictures.progress = t.progress;
    t.pictures = &state.pictures;
    prepare_training(t);
    check_book_fits(s, state.model, "the pattern file's header");
    refuse_file_outside_book(state, s.pattern_file_name, "pattern file");
    state.pictures.curve.first_pass = state.training.first_pass;
    state.pictures.curve.passes = state.model.history;
    // Sized now: the score and validation files must fit before any pass is made.
    if (!s.score_file_name.empty()) open_scored(state, files);
    if (!s.validation_file_name.empty()) {
        load_validation(s.validation_file_name, state.model, s.memory_budget, &state.validation);
        refuse_file_outside_book(state, s.validation_file_name, "validation file");
        t.validation = &state.validation;
    }
    // A device or FIFO takes the model as it comes, opened at the save.
    std::string fault;
    // --max-passes bounds the run: no more reserved than it can need.
    const int64_t ahead =
        s.max_passes > 0 ? std::min(s.max_passes, passes_reserved_first) : passes_reserved_first;
    if (!s.save_model_name.empty() && !is_device_or_fifo(s.save_model_name) &&
        !open_model_file(s, state.model, files.saved, &fault, ahead))
        abort_run(fault);
    model_file_room room{files.saved, state.model, int64_t(state.model.history.size()) + ahead};
    t.before_pass = [&room] { room.before_pass(); };
    try {
        run_training(t);
    } catch (...) {
        save_before_abort(state, files.saved, err);
        throw;
    }
    state.pictures.progress = nullptr;
    if (state.reader.pattern_count == 0)
        warn(err, "pattern file " + s.pattern_file_name + " has no whole record: nothing trained");
    return close_file(files.training);
}

// The score file's phase: the accuracy and confusion matrix, and its picture.
int scoring_phase(varnok_state& state, phase_files& files, FILE* out) {
    const run_settings& s = state.settings;
    varnok_pictures& pictures = state.pictures;
    const std::vector<std::string>* names = files.names.empty() ? nullptr : &files.names;
    score_counts counts = score_records(files.scored.get(), state.model, s.known_codes);
    print_score(s.score_file_name, counts, out, names);
    if (!pictures.confusion_file.path.empty()) {
        std::fflush(out);
        write_picture(pictures, pictures.confusion_file,
                      confusion_picture(counts, s.score_file_name, names, pictures.run));
    }
    return close_file(files.scored);
}

int run_phases(varnok_state& state, FILE* out, FILE* err) {
    const run_settings& s = state.settings;
    phase_files files;
    open_inputs(state, files, out, err);
    int closed = 0;
    if (files.training) closed = training_phase(state, files, out, err);
    varnok_pictures& pictures = state.pictures;
    if (!pictures.templates_file.path.empty())
        write_picture(pictures, pictures.templates_file,
                      templates_picture(state.model, pictures.run));
    // A model that cannot be saved after all takes nothing else with it: the answers still
    // come, and the run fails at its end.
    const std::string unsaved =
        s.save_model_name.empty() ? "" : save_trained_model(state, files.saved);
    try {
        if (!s.remember_file_name.empty())
            closed = recognize_into_predictions(state, files.remembered, out);
        if (files.scored) closed = scoring_phase(state, files, out);
    } catch (...) {
        if (!unsaved.empty()) std::fprintf(err, "%s\n", unsaved.c_str());
        throw;
    }
    if (!unsaved.empty()) abort_run(unsaved);
    return closed == 0 ? 0 : 1;
}

}  // namespace

int run_program(varnok_state& state, int argc, const char* const* argv, FILE* out, FILE* err) {
    std::string refused;
    const bool parsed = parse_arguments(state.settings, argc, argv, &refused);
    if (parsed && answer_info_request(state.settings, out)) {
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
            if (!parsed) abort_run(refused);
            start_pictures(state.pictures, state.settings, err);
            code = run_phases(state, out, err);
        }
        // Output that could not be written is no success.
        if (std::fflush(out) != 0 || std::ferror(out)) abort_run("can't write output!");
    } catch (...) {
        std::fflush(out);
        std::fprintf(err, "Aborting: %s\n", fatal_message(std::current_exception()).c_str());
        return 1;
    }
    return code;
}
