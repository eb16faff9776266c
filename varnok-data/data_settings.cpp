#include "data_settings.h"

#include "numbers.h"

const char* const data_help_text =
    "Usage: varnok-data COMMAND FILE... [OPTION]...\n"
    "Makes pattern files for varnok from common data set formats, and checks them.\n"
    "\n"
    "Commands:\n"
    "  from-idx IMAGES LABELS  MNIST-family IDX files (unsigned bytes)\n"
    "  from-csv FILE           one record a line: label and values, comma-separated\n"
    "  from-libsvm FILE        sparse \"label index:value ...\" lines, indices from 1\n"
    "  check FILE              reads a pattern file as varnok does, reports faults\n"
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
    "  --images-only       a remembering file: no header, no codes (for check:\n"
    "                      the file is one)\n"
    "  --labels=FILE       also write the labels of the records taken, one a line\n"
    "  --output=FILE       write to FILE, through a temporary file, instead of\n"
    "                      standard output\n"
    "  --help              print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Exit status: 0 success (check: no fault), 1 bad input (check: a fault),\n"
    "2 usage error.\n";

namespace {

struct command_name {
    const char* name;
    data_command command;
    size_t files;
};

constexpr command_name commands[] = {
    {"from-idx", data_command::from_idx, 2},
    {"from-csv", data_command::from_csv, 1},
    {"from-libsvm", data_command::from_libsvm, 1},
    {"check", data_command::check, 1},
};

struct option_spec {
    const char* name;
    bool takes_value;
};

constexpr option_spec options[] = {
    {"rows", true},       {"columns", true},      {"label", true},  {"header", false},
    {"crop", true},       {"pool", true},         {"skip", true},   {"count", true},
    {"committees", true}, {"images-only", false}, {"labels", true}, {"output", true},
};

const option_spec* find_option(const std::string& name) {
    for (const option_spec& o : options)
        if (name == o.name) return &o;
    return nullptr;
}

bool set_option(const std::string& name, const std::string& value, data_settings& s,
                std::string* error) {
    constexpr int64_t most = INT64_MAX / 2;
    struct numeric {
        const char* name;
        int64_t low, high;
    };
    static constexpr numeric numerics[] = {
        {"rows", 1, 32767}, {"columns", 1, 32767}, {"crop", 0, 16383},       {"pool", 1, 32767},
        {"skip", 0, most},  {"count", 1, most},    {"committees", 1, 32767},
    };
    for (const numeric& n : numerics) {
        if (name != n.name) continue;
        int64_t v = 0;
        if (!parse_count(value.c_str(), n.low, n.high, &v)) {
            *error = "--" + name + " needs a whole number from " + std::to_string(n.low) +
                     (n.high == most ? " up" : " to " + std::to_string(n.high)) + ", not '" +
                     value + "'";
            return false;
        }
        if (name == "rows") s.rows = int32_t(v);
        if (name == "columns") s.columns = int32_t(v);
        if (name == "crop") s.crop = int32_t(v);
        if (name == "pool") s.pool = int32_t(v);
        if (name == "skip") s.skip = v;
        if (name == "count") s.count = v;
        if (name == "committees") s.committees = int32_t(v);
        return true;
    }
    if (name == "label") {
        if (value != "first" && value != "last") {
            *error = "--label is first or last, not '" + value + "'";
            return false;
        }
        s.label = value == "first" ? label_place::first : label_place::last;
    } else if (name == "header") {
        s.csv_header = true;
    } else if (name == "images-only") {
        s.images_only = true;
    } else if (name == "labels" || name == "output") {
        if (value.empty()) {
            *error = "--" + name + " needs a file name";
            return false;
        }
        (name == "labels" ? s.labels_file : s.output_file) = value;
    }
    return true;
}

// Which options each command takes, beyond the conversion options of every from- command.
bool allowed(data_command c, const std::string& name) {
    if (c == data_command::check)
        return name == "images-only" || name == "rows" || name == "columns";
    if (name == "rows" || name == "columns") return c != data_command::from_idx;
    if (name == "label" || name == "header") return c == data_command::from_csv;
    return true;
}

bool check_combination(data_settings& s, const char* command, std::string* error) {
    bool text_input = s.command == data_command::from_csv || s.command == data_command::from_libsvm;
    if (text_input && (s.rows == 0 || s.columns == 0)) {
        *error = std::string(command) + " needs --rows and --columns";
        return false;
    }
    if (s.command == data_command::check && (s.rows != 0 || s.columns != 0) &&
        (!s.images_only || s.rows == 0 || s.columns == 0)) {
        *error = "check takes --rows and --columns together, and only with --images-only";
        return false;
    }
    if (!s.labels_file.empty() && s.labels_file == s.output_file) {
        *error = "--labels and --output name the same file";
        return false;
    }
    return true;
}

}  // namespace

bool parse_data_arguments(const std::vector<std::string>& args, data_settings& s,
                          std::string* error) {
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
    const command_name* command = nullptr;
    for (const command_name& c : commands)
        if (args[0] == c.name) command = &c;
    if (!command) {
        *error = "unknown command '" + args[0] + "'";
        return false;
    }
    s.command = command->command;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            s.inputs.push_back(a);
            continue;
        }
        size_t equals = a.find('=');
        std::string name =
            a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const option_spec* spec = find_option(name);
        if (!spec || !allowed(s.command, name)) {
            *error = (spec ? "option --" + name + " does not go with " + command->name
                           : "unknown option --" + name);
            return false;
        }
        std::string value;
        if (spec->takes_value && equals != std::string::npos) {
            value = a.substr(equals + 1);
        } else if (spec->takes_value) {
            if (i + 1 == args.size()) {
                *error = "option --" + name + " needs a value";
                return false;
            }
            value = args[++i];
        } else if (equals != std::string::npos) {
            *error = "option --" + name + " takes no value";
            return false;
        }
        if (!set_option(name, value, s, error)) return false;
    }
    if (s.inputs.size() != command->files) {
        *error = std::string(command->name) + " takes " +
                 (command->files == 2 ? "two files, IMAGES and LABELS" : "one file") + ", not " +
                 std::to_string(s.inputs.size());
        return false;
    }
    return check_combination(s, command->name, error);
}
