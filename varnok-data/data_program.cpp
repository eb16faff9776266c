/*
 * Parses the arguments, runs the command and turns the outcome into the exit code: 2 for wrong
 * usage, 1 for a failure or a fault found, 0 for success. --help and --version are answered before
 * any command runs. The other commands run inside one try block, so running out of memory in any
 * of them ends with a message and not an abort.
 */
#include "data_program.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "conversion.h"
#include "data_settings.h"
#include "pattern_check.h"
#include "split.h"

namespace {

int run_check(const data_settings& s, FILE* out, FILE* err) {
    const std::string& name = s.inputs[0];
    FILE* file = std::fopen(name.c_str(), "r");
    struct stat info;
    // fopen can open a directory for reading on Linux, where only the reads fail, so it is told
    // apart here.
    if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        std::fprintf(err, "varnok-data: %s: is a directory\n", name.c_str());
        return 1;
    }
    // When fopen fails, the test above stops at the null file, so errno is still the one fopen
    // set.
    if (!file) {
        std::fprintf(err, "varnok-data: %s: cannot open: %s\n", name.c_str(), std::strerror(errno));
        return 1;
    }
    check_options options{s.images_only, s.rows, s.columns};
    check_result result = check_pattern_file(file, options);
    // This has to be asked before fclose. A read error ends the input much as the end of the file
    // does, and the report would then cover only part of it.
    bool read_error = std::ferror(file);
    std::fclose(file);
    if (read_error) {
        std::fprintf(err, "varnok-data: %s: cannot read\n", name.c_str());
        return 1;
    }
    print_check_report(result, options, name, out);
    // Output is buffered, so a full disk may show only at the flush.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "varnok-data: cannot write the report\n");
        return 1;
    }
    return result.faults.empty() ? 0 : 1;
}

// The exit code of --help or --version: an answer that could not be written is no success.
int answered(FILE* out, FILE* err) {
    // The stream may carry the error of an earlier write while the flush itself sets nothing;
    // errno is then still 0 and EIO supplies the message.
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    std::fprintf(err, "varnok-data: standard output: cannot write: %s\n",
                 std::strerror(errno ? errno : EIO));
    return 1;
}

}  // namespace

int run_data_program(int argc, const char* const* argv, FILE* out, FILE* err) {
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
            // The three from- commands remain.
            default:
                return run_conversion(settings, out, err);
        }
    } catch (const std::bad_alloc&) {
        // Images of --rows x --columns too large to hold.
        std::fprintf(err, "varnok-data: not enough memory\n");
        return 1;
    }
}
