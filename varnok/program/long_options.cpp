/*
 * Turns long command-line options into run settings, driven by one constant table. A row either
 * names a settings field that takes a file name or carries a function that parses the value and
 * stores it. apply_long_option finds the row by name, fetches the value and follows one of those
 * two ways. The --help block is printed from the same rows, so a new row is both accepted and
 * documented.
 */
#include "program/long_options.h"

#include <cstring>
#include <utility>

#include "io/numbers.h"

namespace {

// The constant true lets a row hand the result straight back as "accepted". Repeating such an
// option changes nothing, and no row here turns a flag off again.
bool set_flag(bool& flag) {
    flag = true;
    return true;
}

// The first request wins: for "--help --version" the second call finds s.info already set and
// leaves it at help. Both calls still report success, so parsing goes on to the arguments behind
// them.
bool ask(run_settings& s, run_settings::info_request request) {
    if (s.info == run_settings::info_request::none) s.info = request;
    return true;
}

// Row order is the --help order. A row without a function must give a file field, because
// apply_long_option calls the function whenever the field is null. The bounds stand twice, in the
// text of what is wanted and in the parse_count call, and have to change together.
const long_option options[] = {
    {"help", nullptr, "print this help and exit", nullptr,
     [](run_settings& s, const char*) { return ask(s, run_settings::info_request::help); }},
    {"version", nullptr, "print the version and exit", nullptr,
     [](run_settings& s, const char*) { return ask(s, run_settings::info_request::version); }},
    {"max-passes", "N", "end training after pass N, even if it missed records",
     "a whole number from 1 to 2147483647",
     [](run_settings& s, const char* v) { return parse_count(v, 1, INT32_MAX, &s.max_passes); }},
    {"save-model", "FILE", "after training, write the trained committees to FILE", nullptr, nullptr,
     &run_settings::save_model_name, file_role::output, "model file"},
    {"load-model", "FILE", "start from the committees saved in FILE", nullptr, nullptr,
     &run_settings::load_model_name, file_role::input},
    {"score", "FILE", "score the answers for FILE, a pattern file with codes", nullptr, nullptr,
     &run_settings::score_file_name, file_role::input},
    {"predictions", "FILE", "write the answers of the -q phase to FILE, one code a line", nullptr,
     nullptr, &run_settings::predictions_file_name, file_role::output, "predictions file"},
    {"quiet", nullptr, "progress on standard error, no training log on output", nullptr,
     [](run_settings& s, const char*) { return set_flag(s.quiet); }},
    {"threads", "N", "train on N threads (default: as many of the cores as pay)",
     "a whole number from 1 to 1024",
     [](run_settings& s, const char* v) {
         // parse_count writes an int64_t while the setting is an int, hence the detour. With 1024
         // as the upper bound the cast loses nothing, and a refused value leaves s.threads as it
         // was.
         int64_t n = 0;
         if (!parse_count(v, 1, 1024, &n)) return false;
         s.threads = static_cast<int>(n);
         return true;
     }},
    {"validation", "FILE", "after each pass, answer FILE, a pattern file with codes", nullptr,
     nullptr, &run_settings::validation_file_name, file_role::input},
    {"validate-every", "N", "answer the --validation file after every N-th pass only",
     "a whole number from 1 to 2147483647",
     [](run_settings& s, const char* v) {
         s.validate_every_given = true;
         return parse_count(v, 1, INT32_MAX, &s.validate_every);
     }},
    {"keep-best", nullptr, "keep the model of the pass best on the --validation file", nullptr,
     [](run_settings& s, const char*) { return set_flag(s.keep_best); }},
    {"patience", "N", "stop when N validated passes in a row beat no earlier one",
     "a whole number from 1 to 2147483647",
     [](run_settings& s, const char* v) { return parse_count(v, 1, INT32_MAX, &s.patience); }},
    {"shuffle", "SEED", "take the records in a new order each pass, drawn from SEED",
     "a whole number from 0 to 4294967295",
     [](run_settings& s, const char* v) {
         int64_t seed = 0;
         if (!parse_count(v, 0, UINT32_MAX, &seed)) return false;
         // Seed 0 is a valid seed, so the seed itself can't say whether shuffling was asked for;
         // this flag does.
         s.shuffle = true;
         s.shuffle_seed = uint64_t(seed);
         return true;
     }},
    {"shrink", "P", "corrections shrink as the passes go: by half in pass P + 1",
     "a whole number from 1 to 2147483647",
     [](run_settings& s, const char* v) { return parse_count(v, 1, INT32_MAX, &s.shrink); }},
    {"margin", "M", "also correct a right committee whose vote wins by fewer than M",
     "a whole number from 1 to 32767",
     [](run_settings& s, const char* v) { return parse_count(v, 1, INT16_MAX, &s.margin); }},
    {"known-codes", nullptr, "answer only codes that the training data held", nullptr,
     [](run_settings& s, const char*) { return set_flag(s.known_codes); }},
    {"class-names", "FILE", "label the --score matrix with the names of FILE, one a line", nullptr,
     nullptr, &run_settings::class_names_file_name, file_role::input},
    {"code-book", "FILE", "answer in the classes of FILE, a code book, by the nearest word",
     nullptr, nullptr, &run_settings::code_book_file_name, file_role::input},
    {"plot", "FILE", "draw the learning curve in FILE, an SVG picture, as training goes", nullptr,
     nullptr, &run_settings::plot_file_name, file_role::output},
    {"templates", "FILE", "draw every TLU's weights in FILE, an SVG picture", nullptr, nullptr,
     &run_settings::templates_file_name, file_role::output},
    {"confusion", "FILE", "draw the --score matrix in FILE, an SVG picture", nullptr, nullptr,
     &run_settings::confusion_file_name, file_role::output},
};

}  // namespace

std::span<const long_option> long_options() {
    // The span points at the table itself, which lives as long as the program, so callers may keep
    // it and its rows.
    return options;
}

bool apply_long_option(run_settings& settings, int argc, const char* const* argv, int* index,
                       std::string* err) {
    // Returns false so that each fault can be left with a single return statement. `err` is
    // written on refusal only and must not be null.
    auto refuse = [err](std::string message) {
        *err = std::move(message);
        return false;
    };
    std::string name = long_option_name(argv[*index]);
    const long_option* option = nullptr;
    // Only whole names match, so "--max" doesn't find max-passes. The names in the table are
    // distinct, which makes it harmless that the loop runs on after a hit.
    for (const long_option& o : options)
        if (name == o.name) option = &o;
    if (!option) return refuse("unknown option --" + name + "!");
    std::string value, fault;
    // Gets `index` itself, since the "--name value" form has to move it onto the value. Its fault
    // text completes the message, as in "option --quiet takes no value!".
    if (!long_option_value(argv, argc, index, option->value_name != nullptr, &value, &fault))
        return refuse("option --" + name + " " + fault + "!");
    // An empty value names no file and no number.
    if (option->value_name && value.empty()) return refuse("option --" + name + " needs a value!");
    if (option->file) {
        // The member pointer selects the field: `->` binds tighter than `.*`, so this reads as
        // settings.*(option->file). The name is stored as given, and a later use of the same
        // option replaces it.
        settings.*option->file = value;
        return true;
    }
    // The message appends `wanted`, which must not be null there. That holds because the rows
    // without it use set_flag or ask, which can't refuse.
    if (!option->apply(settings, option->value_name ? value.c_str() : nullptr))
        return refuse("option --" + name + " needs " + option->wanted + ", not '" + value + "'!");
    return true;
}

void print_long_options(FILE* out) {
    std::fprintf(out, "\nlong options (--name=value or --name value):\n");
    for (const long_option& o : options) {
        std::string left = std::string("--") + o.name;
        if (o.value_name) left = left + "=" + o.value_name;
        // The widest left part, such as "--validate-every=N", has 18 characters, so 20 columns
        // keep the help texts aligned.
        std::fprintf(out, "  %-20s %s\n", left.c_str(), o.help);
    }
}

void print_version(FILE* out) {
    std::fprintf(out, "varnok (classic-nets) %s\n", CLASSIC_NETS_VERSION);
}
