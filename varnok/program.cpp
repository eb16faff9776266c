#include "program.h"

#include "command_line.h"
#include "recognition.h"

namespace {

int run_phases(varnok_state& state, int argc, const char* const* argv, FILE* out) {
    parse_arguments(state.settings, argc, argv);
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
