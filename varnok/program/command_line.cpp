/*
 * Turns the argument list into run_settings and checks that they make a possible run.
 * parse_arguments sorts each argument into a long option, passed on to apply_long_option, a
 * classic letter with its value attached, or the pattern file name. It judges no combination of
 * options; check_settings does so on the finished settings, because a later argument may still
 * override an earlier one.
 */
#include "program/command_line.h"

#include <cctype>

#include "io/numbers.h"
#include "io/readable_file.h"
#include "model/run_error.h"
#include "program/long_options.h"

void print_title(FILE* out) {
    std::fprintf(out, "\n%s", "VARNOK Ver. 0f 11/22/86 for PC-DOS 2.x+");
    std::fprintf(out, "\t\tMODIFIED VERSION");
}

void print_usage(FILE* out) {
    static const char* const lines[] = {
        "VARNOK\n",
        "An Adaptive Template Matching Image Categorizer\n",
        "\n",
        "usage:\tvarnok <options> filename[.ext]\n\n",
        "where:\tfilename -- is the input pattern file.\n\n",
        "options:\t-r##.# __ gives initialization radius.\n",
        "\t\t-t## -- gives number of TLU's per committee.\n",
        "\t\t  -o -- start over on error.\n",
        "choose one: -i## -- fixed increment correction, ## = incr.\n",
        "\t\t  -a -- absolute correction.\n",
        "\t\t-f##.# -- fractional correction, ##.# is lambda.\n",
        "\t\t -l# -- logging level: 0=least; 3=most.\n",
        "\t\t -q** -- filename of patterns to remember, ** is name.\n",
    };
    // fputs adds no newline of its own, so the table holds the exact text, line ends included.
    for (const char* line : lines) std::fputs(line, out);
}

std::string with_default_extension(const std::string& name) {
    return name.find('.') == std::string::npos ? name + ".pat" : name;
}

FILE* open_remembering_file(const run_settings& settings) {
    // -q stores the name as typed and the extension is added here, whereas the pattern file name
    // gets it while parsing.
    return open_for_reading(with_default_extension(settings.remember_file_name));
}

bool parse_arguments(run_settings& settings, int argc, const char* const* argv, std::string* err) {
    for (int a = 1; a < argc; ++a) {
        const char* arg = argv[a];
        if (is_long_option(arg)) {
            settings.classic = false;
            // The index goes by address, so that an option can move it past further arguments it
            // takes.
            if (!apply_long_option(settings, argc, argv, &a, err)) return false;
            continue;
        }
        if (arg[0] != '-') {
            settings.pattern_file_name = with_default_extension(arg);
            continue;
        }
        // A lone dash has no letter, and `arg + 2` would point beyond its terminator.
        if (arg[1] == '\0') continue;
        const char* rest = arg + 2;
        // The cast matters for characters above 127: toupper is undefined for negative values
        // other than EOF.
        switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
            case 'A':
                settings.absolute = true;
                break;
            case 'F':
                settings.lambda = leading_real(rest);
                break;
            case 'L':
                settings.log_level = leading_integer(rest);
                break;
            case 'O':
                settings.start_over = true;
                break;
            case 'Q':
                // A bare -q also wipes an earlier name: `-qa -q` ends with an empty name and the
                // missing flag set, and a following `-qb` clears the flag again.
                settings.remember_file_name = rest;
                settings.remember_name_missing = *rest == '\0';
                break;
            case 'R':
                // Sets the correction increment, not the radius the usage text speaks of: -r4
                // gives 4.
                settings.increment = leading_integer(rest);
                break;
            case 'T':
                settings.tlus_per_committee = leading_integer(rest);
                break;
            default:
                break;  // -i and unknown letters are ignored
        }
    }
    return true;
}

void check_settings(const run_settings& settings) {
    // A loaded model brings its TLU count, and without a pattern file there is no training.
    bool loading = !settings.load_model_name.empty();
    if (settings.pattern_file_name.empty() && !loading)
        abort_run("pattern filename not specified!");
    // Negative counts are refused along with 0, which is also what a value without digits reads
    // as.
    if (settings.tlus_per_committee < 1 && !loading)
        abort_run("number of TLUs per committee not specified!");
    if (!settings.predictions_file_name.empty() && settings.remember_file_name.empty())
        abort_run("option --predictions needs a remembering file (-q)!");
    const bool validating = !settings.validation_file_name.empty();
    // All conditions are worked out while the table is built, then tried from the top. With
    // several faults only the first is reported, so the order of the rows decides which message
    // the user sees.
    struct {
        bool given;
        const char* message;
    } needs[] = {
        {settings.keep_best && !validating, "option --keep-best needs --validation!"},
        {settings.patience > 0 && !validating, "option --patience needs --validation!"},
        {settings.validate_every_given && !validating,
         "option --validate-every needs --validation!"},
        {validating && settings.pattern_file_name.empty(),
         "option --validation needs a pattern file to train on!"},
        {!settings.class_names_file_name.empty() && settings.score_file_name.empty(),
         "option --class-names needs --score!"},
        {!settings.confusion_file_name.empty() && settings.score_file_name.empty(),
         "option --confusion needs --score!"},
        {!settings.plot_file_name.empty() && settings.pattern_file_name.empty(),
         "option --plot needs a pattern file to train on!"},
        {settings.shrink > 0 && settings.pattern_file_name.empty(),
         "option --shrink needs a pattern file to train on!"},
        {settings.margin > 0 && settings.pattern_file_name.empty(),
         "option --margin needs a pattern file to train on!"},
    };
    for (const auto& n : needs)
        if (n.given) abort_run(n.message);
}
