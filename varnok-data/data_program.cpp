/*
 * Runs one command from the arguments to the exit code. Parsing fills a settings object, and a
 * usage error ends there with 2. Help and version are answered next, and the remaining commands
 * run inside a try block that turns exhausted memory and overlong numerals into a message and exit
 * code 1. Checking a pattern file is done here, while splitting and converting are handed on with
 * the same settings and streams.
 */
#include "data_program.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "conversion.h"
#include "data_settings.h"
#include "input_file.h"
#include "pattern_check.h"
#include "split.h"
#include "text_scanner.h"

namespace {

// Faults in the pattern are results and go to the report on `out`; failures to read or write go to
// `err`. Both give exit code 1.
int run_check(const data_settings& s, FILE* out, FILE* err) {
    const std::string& name = s.inputs[0];
    std::string error;
    // Read as varnok reads it: inflated when it is gzip-compressed.
    FILE* file = open_text_input(name, &error);
    if (!file) {
        std::fprintf(err, "varnok-data: %s\n", error.c_str());
        return 1;
    }
    check_options options{s.images_only, s.rows, s.columns};
    check_result result = check_pattern_file(file, options);
    // The error flag has to be taken before the file is closed. A failed read then replaces the
    // report, which would describe only part of the file.
    bool read_error = std::ferror(file);
    std::fclose(file);
    if (read_error) {
        std::fprintf(err, "varnok-data: %s: cannot read\n", name.c_str());
        return 1;
    }
    print_check_report(result, options, name, out);
    // Flushing brings out write errors that buffering would hide until after the exit code was
    // chosen.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "varnok-data: cannot write the report\n");
        return 1;
    }
    return result.faults.empty() ? 0 : 1;
}

// The exit code of --help or --version: an answer that could not be written is no success.
int answered(FILE* out, FILE* err) {
    // Cleared so that an old value is not reported as the cause. If an earlier write had set the
    // stream's error flag and the flush sets no errno, the message falls back to EIO.
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    std::fprintf(err, "varnok-data: standard output: cannot write: %s\n",
                 std::strerror(errno ? errno : EIO));
    return 1;
}

}  // namespace

int run_data_program(int argc, const char* const* argv, FILE* out, FILE* err) {
    // argv[0], the program name, is left out, so the first argument is the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    data_settings settings;
    std::string error;
    if (!parse_data_arguments(args, settings, &error)) {
        std::fprintf(err, "varnok-data: %s\nTry 'varnok-data --help'.\n", error.c_str());
        return 2;
    }
    switch (settings.command) {
        case data_command::help:
            std::fputs(data_help_text, out);
            return answered(out, err);
        case data_command::version:
            std::fprintf(out, "varnok-data (classic-nets) %s\n", CLASSIC_NETS_VERSION);
            return answered(out, err);
        default:
            break;
    }
    try {
        switch (settings.command) {
            case data_command::check:
                return run_check(settings, out, err);
            case data_command::split:
                return run_split(settings, out, err);
            // Parsing succeeds only with a command set, and the others are handled above, so what
            // remains here is the three from- commands.
            default:
                return run_conversion(settings, out, err);
        }
    } catch (const std::bad_alloc&) {
        // Images of --rows x --columns too large to hold.
        std::fprintf(err, "varnok-data: not enough memory\n");
        return 1;
    } catch (const overlong_numeral& e) {
        // The exception carries the file and line, so the message can be built here without
        // knowing which reader met the numeral.
        std::fprintf(err, "varnok-data: %s: line %lld: %s\n", e.file.c_str(), (long long)e.line,
                     e.what());
        return 1;
    }
}
