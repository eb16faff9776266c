#include "program.h"

#include "command_line.h"
#include "long_options.h"
#include "recognition.h"

namespace {

// --help and --version answer alone, with no title block, and nothing else runs; a run whose
// arguments are refused is not one of them.
bool answer_info_request(int argc, const char* const* argv, FILE* out) {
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

int run_phases(varnok_state& state, int argc, const char* const* argv, FILE* out) {
    std::string refused = parse_arguments(state.settings, argc, argv);
    if (!refused.empty()) abort_run(refused);
    check_settings(state.settings);
    FILE* file = open_pattern_file(state.settings.pattern_file_name);
    if (!file) abort_run("can't open pattern file!");
    attach_reader(state.reader, file);
    trainer t{state.settings, state.model, state.reader, state.training, out};
    try {
        train(t);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    int closed = std::fclose(file);
    if (!state.settings.remember_file_name.empty())
        closed = recognize(state.settings, state.model, state.reader, out);
    return closed == 0 ? 0 : 1;
}

}  // namespace

int run_program(varnok_state& state, int argc, const char* const* argv, FILE* out, FILE* err) {
    if (answer_info_request(argc, argv, out)) {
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
            code = run_phases(state, argc, argv, out);
        }
        // Output that could not be written is no success.
        if (std::fflush(out) != 0 || std::ferror(out)) abort_run("can't write output!");
    } catch (const run_aborted& e) {
        std::fflush(out);
        std::fprintf(err, "Aborting: %s\n", e.what());
        return 1;
    }
    return code;
}
