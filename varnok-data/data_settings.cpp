/*
 * Turns command-line words into one settings object, driven by two tables. The first word picks a
 * command, which fixes how many files are needed and which options are allowed. Each later word is
 * either a file name or an option, looked up by name, tested against the command's bit and applied
 * by a function that checks its value and stores it. Rules that span several options are tested
 * after the last word, when their order no longer matters. The first fault ends the parsing with a
 * message, and the settings may by then be partly filled.
 */
#include "data_settings.h"

#include <string_view>
#include <type_traits>

#include "class_codes.h"
#include "numbers.h"
#include "option_argument.h"

// The limits and defaults told here are set elsewhere, in the tables below and in the settings'
// initial values, so a change there needs one here too. The seed's upper end, 4294967295, is the
// UINT32_MAX of its table row.
const char* const data_help_text =
    "Usage: varnok-data COMMAND FILE... [OPTION]...\n"
    "Makes pattern files for varnok from common data set formats, and checks them.\n"
    "\n"
    "Commands:\n"
    "  from-idx IMAGES LABELS  MNIST-family IDX files (unsigned bytes)\n"
    "  from-csv FILE           one record a line: label and values, comma-separated\n"
    "  from-libsvm FILE        sparse \"label index:value ...\" lines, indices from 1\n"
    "  check FILE              reads a pattern file as varnok does, reports faults\n"
    "  split FILE              parts a pattern file into training and held-out\n"
    "                          records, each code in proportion\n"
    "\n"
    "A from- command writes \"hdr B R C\", then per record R lines of C values and\n"
    "a line with its code. Input files may be gzip-compressed.\n"
    "\n"
    "Options:\n"
    "  --rows=R            rows of each image (from-csv, from-libsvm, and check\n"
    "                      with --images-only)\n"
    "  --columns=C         values in each row (as --rows)\n"
    "  --label=first|last  where a CSV row holds its label (default first)\n"
    "  --header            the CSV file's first line names the fields: passed over\n"
    "  --crop=P            cut P values off every edge of each image\n"
    "  --pool=K            after cropping, each KxK block becomes its mean,\n"
    "                      rounded down\n"
    "  --skip=N            pass over the first N records\n"
    "  --count=N           take N records (default all that follow)\n"
    "  --committees=B      committees in the header (default the fewest bits that\n"
    "                      hold the largest label); a label B bits cannot hold is\n"
    "                      an error\n"
    "  --codes=binary|one-hot|spread\n"
    "                      the classes' code words: the label as a binary number\n"
    "                      (default), one committee a class (at most 15 classes),\n"
    "                      or 15 committees with words far apart (at most 2048\n"
    "                      classes), given to the labels in ascending order;\n"
    "                      writes a code book\n"
    "  --code-book=FILE    writes the code book to FILE (default: the output's name\n"
    "                      with .codes for its extension)\n"
    "  --class-names=FILE  the code book's names, one a line, the first for label 0\n"
    "  --codes-of=BOOK     the codes of code book BOOK (the training set's, for its\n"
    "                      test set); a label not in BOOK is an error\n"
    "  --images-only       a remembering file: no header, no codes (for check:\n"
    "                      the file is one)\n"
    "  --labels=FILE       also write the labels of the records taken, one a line\n"
    "  --output=FILE       write to FILE, through a temporary file, instead of\n"
    "                      standard output (split: the training records)\n"
    "  --holdout=P%|N      split: hold out P percent of the records, or N\n"
    "  --seed=S            split: which records are held out (0 to 4294967295,\n"
    "                      default 0); the same seed, the same split\n"
    "  --validation-output=FILE  split: where the held-out records go\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Exit status: 0 success (check: no fault), 1 bad input (check: a fault),\n"
    "2 usage error.\n";

namespace {

struct command_name {
    const char* name;
    data_command command;
    // The exact number of file names the command takes, neither a minimum nor a maximum.
    size_t files;
};

// A new command needs a row here and a bit in command_bit; without the bit every option would be
// refused for it.
constexpr command_name commands[] = {
    {"from-idx", data_command::from_idx, 2},
    {"from-csv", data_command::from_csv, 1},
    {"from-libsvm", data_command::from_libsvm, 1},
    {"check", data_command::check, 1},
    {"split", data_command::split, 1},
};

// The commands an option goes with, one bit each.
constexpr unsigned command_bit(data_command c) {
    // Help, version and none get 0, which matches no option's set of commands. The other values
    // must stay distinct powers of two so that they can be joined with |.
    return c == data_command::from_idx      ? 1u
           : c == data_command::from_csv    ? 2u
           : c == data_command::from_libsvm ? 4u
           : c == data_command::check       ? 8u
           : c == data_command::split       ? 16u
                                            : 0u;
}
// every_from is 1 | 2 | 4 = 7. An option for csv, libsvm and check has 2 | 4 | 8 = 14, so testing
// it against from-idx gives 14 & 1 = 0 and it is refused.
constexpr unsigned idx = command_bit(data_command::from_idx),
                   csv = command_bit(data_command::from_csv),
                   libsvm = command_bit(data_command::from_libsvm),
                   check = command_bit(data_command::check),
                   split = command_bit(data_command::split), every_from = idx | csv | libsvm;

// One command-line option: its name, whether it takes a value, the commands it goes with,
// and what it sets; false with the message when it refuses its value.
struct option_rule {
    // Written without the leading dashes, as find_option compares it.
    const char* name;
    // Passed to long_option_value, which faults both a missing value and one given to a plain
    // switch.
    bool takes_value;
    unsigned commands;
    // A plain function pointer, so the table can hold template instances and lambdas, but only
    // lambdas that capture nothing.
    bool (*apply)(data_settings& s, const std::string& value, std::string* error);
};

// Halving leaves room to add two such counts: the largest skip plus the largest count is INT64_MAX
// - 1, so a record index running through both cannot overflow. It also marks a range as open-ended
// in messages.
constexpr int64_t most = INT64_MAX / 2;

// A whole number from `low` to `high` into the field `member` of the settings.
template <const char* name, auto member, int64_t low, int64_t high>
bool set_count(data_settings& s, const std::string& value, std::string* error) {
    // The number is read as 64 bits whatever the field's type, so the range is tested before
    // anything is narrowed.
    int64_t v = 0;
    if (!parse_count(value.c_str(), low, high, &v)) {
        *error = std::string("--") + name + " needs a whole number from " + std::to_string(low) +
                 (high == most ? " up" : " to " + std::to_string(high)) + ", not '" + value + "'";
        return false;
    }
    // The cast takes its type from the member, so one template serves 32-bit, 64-bit and unsigned
    // fields. It keeps the value only if `high` fits that type, which each table row must see to.
    auto& field = s.*member;
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
    return true;
}

// A file name into `member`.
template <const char* name, auto member>
bool set_file(data_settings& s, const std::string& value, std::string* error) {
    // An empty name is refused because the settings use the empty string for a file that was not
    // given; --output= would otherwise mean standard output.
    if (value.empty()) {
        *error = std::string("--") + name + " needs a file name";
        return false;
    }
    s.*member = value;
    return true;
}

bool set_label(data_settings& s, const std::string& value, std::string* error) {
    if (value != "first" && value != "last") {
        *error = "--label is first or last, not '" + value + "'";
        return false;
    }
    s.label = value == "first" ? label_place::first : label_place::last;
    return true;
}

// --holdout=P% (above 0 and below 100) or a count of records.
bool set_holdout(data_settings& s, const std::string& value, std::string* error) {
    // Kept as typed, and also what tells check_combination that the option was given at all.
    s.holdout_text = value;
    float percent = 0;
    int64_t count = 0;
    if (value.ends_with("%")) {
        // The percent sign is cut off before the number is read, so 12.5% stores 12.5. Both ends
        // are excluded: 0% and 100% fall through to the message, as would a NaN, for which both
        // comparisons are false.
        if (reads_as_real(std::string_view(value).substr(0, value.size() - 1), &percent) &&
            percent > 0 && percent < 100) {
            s.holdout_percent = percent;
            return true;
        }
    } else if (parse_count(value.c_str(), 1, most, &count)) {
        // Set back to -1 so that a count given after a percentage replaces it: --holdout=10%
        // --holdout=50 leaves -1 and 50.
        s.holdout_percent = -1;
        s.holdout_count = count;
        return true;
    }
    *error =
        "--holdout needs a percentage above 0% and below 100% or a count of records from "
        "1 up, not '" +
        value + "'";
    return false;
}

bool set_codes(data_settings& s, const std::string& value, std::string* error) {
    // Needed because --codes=binary leaves the same choice as the default, and the two could not
    // be told apart afterwards.
    s.codes_given = true;
    if (parse_code_choice(value, &s.codes)) return true;
    *error = "--codes is binary, one-hot or spread, not '" + value + "'";
    return false;
}

// The names are arrays because a string literal cannot be a template argument. The same array
// serves as the table's name and in the setter's message, so the two cannot drift apart.
constexpr char rows[] = "rows", columns[] = "columns", crop[] = "crop", pool[] = "pool",
               skip[] = "skip", count[] = "count", committees[] = "committees", labels[] = "labels",
               output[] = "output", code_book[] = "code-book", class_names[] = "class-names",
               codes_of[] = "codes-of", validation_output[] = "validation-output", seed[] = "seed";

// Each row's limits are the only range check these options get here. Crop ends at 16383 because it
// is cut from both sides: 2 x 16383 = 32766 leaves one value of 32767. The lambdas return the
// value of their assignment, which is true and so also reports success.
constexpr option_rule options[] = {
    {rows, true, csv | libsvm | check, set_count<rows, &data_settings::rows, 1, 32767>},
    {columns, true, csv | libsvm | check, set_count<columns, &data_settings::columns, 1, 32767>},
    {"label", true, csv, set_label},
    {"header", false, csv,
     [](data_settings& s, const std::string&, std::string*) { return s.csv_header = true; }},
    {crop, true, every_from, set_count<crop, &data_settings::crop, 0, 16383>},
    {pool, true, every_from, set_count<pool, &data_settings::pool, 1, 32767>},
    {skip, true, every_from, set_count<skip, &data_settings::skip, 0, most>},
    {count, true, every_from, set_count<count, &data_settings::count, 1, most>},
    {committees, true, every_from, set_count<committees, &data_settings::committees, 1, 32767>},
    {"images-only", false, every_from | check,
     [](data_settings& s, const std::string&, std::string*) { return s.images_only = true; }},
    {labels, true, every_from, set_file<labels, &data_settings::labels_file>},
    {output, true, every_from | split, set_file<output, &data_settings::output_file>},
    {"codes", true, every_from, set_codes},
    {code_book, true, every_from, set_file<code_book, &data_settings::code_book_file>},
    {class_names, true, every_from, set_file<class_names, &data_settings::class_names_file>},
    {codes_of, true, every_from, set_file<codes_of, &data_settings::codes_of_file>},
    {"holdout", true, split, set_holdout},
    {seed, true, split, set_count<seed, &data_settings::seed, 0, UINT32_MAX>},
    {validation_output, true, split,
     set_file<validation_output, &data_settings::validation_output_file>},
};

// Null means that no command knows the option. Whether it suits the current command is left to the
// caller, which gives the two cases different messages.
const option_rule* find_option(const std::string& name) {
    for (const option_rule& o : options)
        if (name == o.name) return &o;
    return nullptr;
}

bool check_combination(data_settings& s, const char* command, std::string* error) {
    // CSV and libsvm lines are taken with a shape from the command line, so both sizes are
    // required. Zero can stand for not given because the options accept nothing below 1.
    bool text_input = s.command == data_command::from_csv || s.command == data_command::from_libsvm;
    if (text_input && (s.rows == 0 || s.columns == 0)) {
        *error = std::string(command) + " needs --rows and --columns";
        return false;
    }
    // Passes with neither size, or with both and --images-only. With --images-only and --rows=2
    // alone, the columns are still 0 and the check refuses.
    if (s.command == data_command::check && (s.rows != 0 || s.columns != 0) &&
        (!s.images_only || s.rows == 0 || s.columns == 0)) {
        *error = "check takes --rows and --columns together, and only with --images-only";
        return false;
    }
    if (s.command == data_command::split) {
        // The holdout is tested by its text, since its number fields have starting values that do
        // not show whether the option was given.
        if (s.holdout_text.empty() || s.output_file.empty() || s.validation_output_file.empty()) {
            *error = "split needs --holdout, --output and --validation-output";
            return false;
        }
        if (s.output_file == s.validation_output_file) {
            *error = "--output and --validation-output name the same file";
            return false;
        }
    }
    // The test for an empty name matters: without it a run with neither option would compare two
    // empty names, find them equal and be refused.
    if (!s.labels_file.empty() && s.labels_file == s.output_file) {
        *error = "--labels and --output name the same file";
        return false;
    }
    // Comes last and takes the settings as changeable, so the code options are settled on a
    // combination that has passed the tests above.
    return settle_code_options(s, error);
}

}  // namespace

bool parse_data_arguments(const std::vector<std::string>& args, data_settings& s,
                          std::string* error) {
    // Looked for before anything else, so help is given even without a valid command or beside a
    // bad option. The first of the two wins, and the word counts even where it stands as another
    // option's value.
    for (const std::string& a : args) {
        if (a == "--help" || a == "--version") {
            s.command = a == "--help" ? data_command::help : data_command::version;
            return true;
        }
    }
    if (args.empty()) {
        *error = "no command given";
        return false;
    }
    // The command has to be the first word; options and files may then come in any order.
    const command_name* command = nullptr;
    for (const command_name& c : commands)
        if (args[0] == c.name) command = &c;
    if (!command) {
        *error = "unknown command '" + args[0] + "'";
        return false;
    }
    s.command = command->command;
    // The option helpers take C strings. These pointers lead into `args`, which must stay
    // unchanged while they are used.
    std::vector<const char*> words;
    for (const std::string& a : args) words.push_back(a.c_str());
    const int word_count = int(words.size());
    // The index is also moved inside the loop, when an option's value is a word of its own: in
    // --rows 28 the 28 is used up and does not become an input.
    for (int i = 1; i < word_count; ++i) {
        if (!is_long_option(words[i])) {
            s.inputs.push_back(args[i]);
            continue;
        }
        std::string name = long_option_name(words[i]);
        const option_rule* rule = find_option(name);
        // The rule is tested for null first, as an unknown name has no commands to look at.
        if (!rule || !(rule->commands & command_bit(s.command))) {
            *error = (rule ? "option --" + name + " does not go with " + command->name
                           : "unknown option --" + name);
            return false;
        }
        std::string value, fault;
        if (!long_option_value(words.data(), word_count, &i, rule->takes_value, &value, &fault)) {
            *error = "option --" + name + " " + fault;
            return false;
        }
        // Applied at once, so faults are reported in the order of the words, and a single-valued
        // option given twice keeps its last value.
        if (!rule->apply(s, value, error)) return false;
    }
    // Counted only after all the words, since files may stand between options. A bad option is
    // therefore reported before a wrong number of files.
    if (s.inputs.size() != command->files) {
        *error = std::string(command->name) + " takes " +
                 (command->files == 2 ? "two files, IMAGES and LABELS" : "one file") + ", not " +
                 std::to_string(s.inputs.size());
        return false;
    }
    return check_combination(s, command->name, error);
}
