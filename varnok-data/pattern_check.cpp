#include "pattern_check.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>

#include "numbers.h"
#include "pattern_reader.h"
#include "pattern_writer.h"

namespace {

// Counts of values a line should hold when the file is laid out as the converters write it.
struct layout_tracker {
    enum { deciding, on, off } state = deciding;
    bool images_only = false;
    int64_t rows = 0, columns = 0;  ///< 0 until known
    bool header_alone = false;      ///< line 1 is "hdr B R C" and nothing else
    int64_t blank_from = 0;         ///< first of the empty lines just seen
    int64_t passed_over = 0;        ///< empty lines between records, which the layout leaves out
    int64_t last_filled = 0;        ///< last line with an item
    struct line_count {
        int64_t line, position, items;  ///< position: the line's place in the layout
    };
    std::vector<line_count> held;  ///< first lines, until they tell whether the layout holds
    bool broken = false;
    check_fault fault;
};

// The file, a line at a time, and the place of the next byte to read.
struct item_cursor {
    FILE* file = nullptr;
    char* buffer = nullptr;
    size_t capacity = 0;
    std::string_view line;
    size_t position = 0;
    int64_t number = 0;  ///< of the current line, from 1
    layout_tracker layout;
};

int64_t count_items(std::string_view line) {
    int64_t items = 0;
    for (size_t i = 0; i < line.size(); ++i)
        items += !is_space(line[i]) && (i == 0 || is_space(line[i - 1]));
    return items;
}

std::string where_in_layout(const layout_tracker& t, int64_t position) {
    if (t.images_only) {
        if (t.rows == 0) return "";
        return " (record " + std::to_string((position - 1) / t.rows + 1) + ", row " +
               std::to_string((position - 1) % t.rows + 1) + ")";
    }
    int64_t record = (position - 2) / (t.rows + 1) + 1, row = (position - 2) % (t.rows + 1);
    if (row == t.rows) return " (the code of record " + std::to_string(record) + ")";
    return " (record " + std::to_string(record) + ", row " + std::to_string(row + 1) + ")";
}

int64_t expected_items(const layout_tracker& t, int64_t position) {
    if (t.images_only) return t.columns;
    return (position - 2) % (t.rows + 1) < t.rows ? t.columns : 1;
}

// True where a record starts; without a known row count every line may be one.
bool record_starts(const layout_tracker& t, int64_t position) {
    if (t.images_only) return t.rows == 0 || (position - 1) % t.rows == 0;
    return (position - 2) % (t.rows + 1) == 0;
}

void check_line(layout_tracker& t, const layout_tracker::line_count& l) {
    if (t.broken || l.items == expected_items(t, l.position)) return;
    t.broken = true;
    t.fault = {l.line, std::to_string(l.items) + " values where the layout has " +
                           std::to_string(expected_items(t, l.position)) +
                           where_in_layout(t, l.position)};
}

// The layout holds when two of its first three lines (or all, when fewer) have the counts it
// gives, so that one damaged line among them is still found.
void decide_layout(layout_tracker& t) {
    std::vector<layout_tracker::line_count> held = std::move(t.held);
    t.held.clear();
    auto sharing = [&](int64_t items) {
        return std::count_if(held.begin(), held.end(), [&](auto& h) { return h.items == items; });
    };
    if (t.images_only && t.columns == 0)
        for (const auto& h : held)
            if (h.items > 0 && (sharing(h.items) >= 2 || held.size() == 1)) t.columns = h.items;
    size_t matches = std::count_if(held.begin(), held.end(), [&](auto& h) {
        return t.columns > 0 && h.items == expected_items(t, h.position);
    });
    bool enough = held.size() >= 3 ? matches >= 2 : !held.empty() && matches == held.size();
    t.state = (t.images_only || t.header_alone) && t.columns > 0 && enough ? t.on : t.off;
    if (t.state == t.on)
        for (const auto& h : held) check_line(t, h);
}

void count_line(layout_tracker& t, int64_t number, int64_t items) {
    layout_tracker::line_count l{number, number - t.passed_over, items};
    if (t.state == t.deciding) {
        t.held.push_back(l);
        if (t.held.size() == 3) decide_layout(t);
    } else if (t.state == t.on) {
        check_line(t, l);
    }
}

// Empty lines between records are passed over; inside a record they stand where values were
// lost, and a run of them counts as one line of none.
void observe_line(layout_tracker& t, int64_t number, std::string_view line) {
    int64_t items = count_items(line);
    if (items > 0) t.last_filled = number;
    if (number == 1 && !t.images_only) {
        t.header_alone = items == 4 && line.substr(0, 4) == "hdr ";
        return;
    }
    if (items == 0) {
        if (t.blank_from == 0) t.blank_from = number;
        return;
    }
    if (t.blank_from != 0) {
        if (record_starts(t, t.blank_from - t.passed_over))
            t.passed_over += number - t.blank_from;
        else
            count_line(t, t.blank_from, 0);
        t.blank_from = 0;
    }
    count_line(t, number, items);
}

bool load_line(item_cursor& c) {
    ssize_t n = getline(&c.buffer, &c.capacity, c.file);
    c.position = 0;
    if (n < 0) {
        c.line = {};
        return false;
    }
    if (n > 0 && c.buffer[n - 1] == '\n') --n;
    c.line = std::string_view(c.buffer, size_t(n));
    observe_line(c.layout, ++c.number, c.line);
    return true;
}

// Skips white space, line ends included; true when an item follows.
bool skip_space(item_cursor& c) {
    for (;;) {
        while (c.position < c.line.size() && is_space(c.line[c.position])) ++c.position;
        if (c.position < c.line.size()) return true;
        if (!load_line(c)) return false;
    }
}

std::string_view rest_of_line(const item_cursor& c) {
    return c.line.substr(c.position);
}

// The item at the cursor, quoted for a message.
std::string quoted_item(const item_cursor& c) {
    std::string_view rest = rest_of_line(c);
    size_t end = 0;
    while (end < rest.size() && !is_space(rest[end])) ++end;
    std::string text = "\"";
    for (size_t i = 0; i < std::min<size_t>(end, 20); ++i) {
        unsigned char b = rest[i];
        if (b >= 0x20 && b < 0x7f) {
            text += char(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        }
    }
    return text + (end > 20 ? "...\"" : "\"");
}

// An integer as varnok reads it, cut to 16 bits; `raw` is its value before the cut, held
// at +-10^17 beyond that.
bool read_integer(item_cursor& c, int64_t* raw, int16_t* value) {
    std::string_view rest = rest_of_line(c);
    size_t length = integer_numeral_length(rest);
    if (length == 0) return false;
    constexpr int64_t most = 100'000'000'000'000'000;
    int64_t magnitude = 0;
    for (char d : rest.substr(0, length))
        if (is_digit(d)) magnitude = std::min(most, magnitude * 10 + (d - '0'));
    *raw = rest[0] == '-' ? -magnitude : magnitude;
    *value = integer_value(rest.substr(0, length));
    c.position += length;
    return true;
}

// A number read by read_integer, for a message.
std::string integer_text(int64_t raw) {
    if (raw == 100'000'000'000'000'000 || raw == -100'000'000'000'000'000)
        return std::string(raw < 0 ? "-" : "") + "1e17 or more";
    return std::to_string(raw);
}

// A real number as varnok reads it; 0 when there is none, -1 when it is beyond a float.
int read_real(item_cursor& c, float* value) {
    std::string_view rest = rest_of_line(c);
    size_t length = real_numeral_length(rest);
    if (length == 0) return 0;
    c.position += length;
    return numeral_to_float(rest.substr(0, length), value) ? 1 : -1;
}

void add_fault(check_result& r, int64_t line, std::string text) {
    r.faults.push_back({line, std::move(text)});
}

const char* const header_fields[] = {"committee count", "row count", "column count"};

bool read_header_fields(item_cursor& c, check_result& r) {
    if (!load_line(c)) {
        add_fault(r, 1, "no readable header: the file is empty");
        return false;
    }
    if (c.line.substr(0, 3) != "hdr") {
        std::string_view l = c.line;
        while (!l.empty() && is_space(l[0])) l.remove_prefix(1);
        const char* why = l.substr(0, 3) == "hdr" ? " (white space comes before it)"
                          : c.line.substr(0, 2) == "\x1f\x8b"
                              ? " (it is gzip-compressed; varnok reads plain text only)"
                              : "";
        add_fault(r, 1,
                  std::string("no readable header: the file does not start with \"hdr\"") + why);
        return false;
    }
    c.position = 3;
    int16_t* fields[] = {&r.committees, &r.rows, &r.columns};
    for (int f = 0; f < 3; ++f) {
        int64_t raw = 0;
        bool more = skip_space(c);
        if (!more || !read_integer(c, &raw, fields[f])) {
            add_fault(r, more ? c.number : std::max<int64_t>(c.number, 1),
                      "no readable header: " +
                          (more ? quoted_item(c) + " where the " + header_fields[f] + " is due"
                                : std::string("the file ends before the ") + header_fields[f]));
            return false;
        }
        if (raw != *fields[f])
            add_fault(r, c.number,
                      std::string(header_fields[f]) + " " + integer_text(raw) +
                          " is beyond 16 bits and reads as " + std::to_string(*fields[f]));
    }
    r.header_read = true;
    if (r.committees < 1 || r.rows < 1 || r.columns < 1) {
        add_fault(r, c.number, "header has a count below 1: varnok refuses the file");
        return false;
    }
    return true;
}

struct code_use {
    int64_t records = 0;
    int64_t first_line = 0;
    int16_t read_as = 0;
};

// What varnok learns for `code`: its bits for each committee, put back together.
int16_t trained_code(int16_t code, int committees) {
    std::vector<int16_t> bits(committees);
    for (int i = 0; i < committees; ++i) bits[i] = code_bit(code, i);
    return category_code(bits);
}

void note_code_faults(check_result& r, const std::map<int64_t, code_use>& uses) {
    int committees = r.committees;
    std::string held = committees >= 16 ? std::string("codes -32768 to 32767")
                                        : "codes 0 to " + std::to_string((1 << committees) - 1);
    for (const auto& [raw, use] : uses) {
        int16_t trained = trained_code(use.read_as, committees);
        if (trained == raw) continue;
        add_fault(r, use.first_line,
                  "code " + integer_text(raw) + " does not fit in " + std::to_string(committees) +
                      " committees (" + held + "): varnok trains it as " + std::to_string(trained) +
                      (use.records > 1 ? " (" + std::to_string(use.records) + " records)" : ""));
    }
}

// Stops at the first item varnok cannot read: `at` says what was due there.
void note_unreadable(check_result& r, const item_cursor& c, bool beyond, const std::string& at) {
    add_fault(r, c.number,
              quoted_item(c) +
                  (beyond ? " is beyond the range of a 32-bit float" : " is no number") +
                  ": varnok stops reading here, at " + at);
}

void note_cut(check_result& r, int64_t line, int64_t number, int64_t have, int64_t per_record,
              bool codes) {
    std::string what = have == per_record
                           ? "all " + std::to_string(per_record) + " values but no code"
                           : std::to_string(have) + " of " + std::to_string(per_record) +
                                 " values" + (codes ? " and no code" : "") + ", " +
                                 std::to_string(per_record - have) + " missing";
    add_fault(r, line, "last record (" + std::to_string(number) + ") cut short: " + what);
}

// Reads one record's values (then its code); false when reading stops in or before it.
bool read_record(item_cursor& c, check_result& r, int64_t number, int64_t per_record, bool codes,
                 std::map<int64_t, code_use>& uses) {
    float low = 0, high = 0;
    int64_t last_line = c.number;
    for (int64_t k = 0; k < per_record; ++k) {
        if (!skip_space(c)) {
            if (k > 0) note_cut(r, last_line, number, k, per_record, codes);
            return false;
        }
        size_t start = c.position;
        float v = 0;
        int got = read_real(c, &v);
        if (got <= 0) {
            c.position = start;
            note_unreadable(
                r, c, got < 0,
                "value " + std::to_string(k + 1) + " of record " + std::to_string(number));
            return false;
        }
        low = k == 0 ? v : std::min(low, v);
        high = k == 0 ? v : std::max(high, v);
        last_line = c.number;
    }
    if (codes) {
        if (!skip_space(c)) {
            note_cut(r, last_line, number, per_record, per_record, codes);
            return false;
        }
        int64_t raw = 0;
        int16_t code = 0;
        if (!read_integer(c, &raw, &code)) {
            note_unreadable(r, c, false, "the code of record " + std::to_string(number));
            return false;
        }
        code_use& use = uses[raw];
        if (use.records++ == 0) use.first_line = c.number, use.read_as = code;
        ++r.codes[code];
    }
    r.low = r.records == 0 ? low : std::min(r.low, low);
    r.high = r.records == 0 ? high : std::max(r.high, high);
    r.values += per_record;
    ++r.records;
    return true;
}

// Values alone, when a remembering file's record size is not known.
void read_loose_values(item_cursor& c, check_result& r) {
    while (skip_space(c)) {
        size_t start = c.position;
        float v = 0;
        int got = read_real(c, &v);
        if (got <= 0) {
            c.position = start;
            note_unreadable(r, c, got < 0, "value " + std::to_string(r.values + 1));
            return;
        }
        r.low = r.values == 0 ? v : std::min(r.low, v);
        r.high = r.values == 0 ? v : std::max(r.high, v);
        ++r.values;
    }
}

}  // namespace

check_result check_pattern_file(FILE* file, const check_options& options) {
    check_result r;
    item_cursor c;
    c.file = file;
    c.layout.images_only = options.images_only;
    c.layout.rows = options.rows;
    c.layout.columns = options.columns;
    if (!options.images_only && read_header_fields(c, r)) {
        c.layout.rows = r.rows;
        c.layout.columns = r.columns;
        std::map<int64_t, code_use> uses;
        const int64_t per_record = int64_t(r.rows) * r.columns;
        for (int64_t n = 1; read_record(c, r, n, per_record, true, uses); ++n) {
        }
        note_code_faults(r, uses);
    } else if (options.images_only && options.rows > 0) {
        std::map<int64_t, code_use> unused;
        const int64_t per_record = int64_t(options.rows) * options.columns;
        if (load_line(c))
            for (int64_t n = 1; read_record(c, r, n, per_record, false, unused); ++n) {
            }
    } else if (options.images_only && load_line(c)) {
        read_loose_values(c, r);
    }
    // The rest of the file, for the layout alone.
    while (load_line(c)) {
    }
    std::free(c.buffer);
    layout_tracker& t = c.layout;
    if (t.state == t.deciding) decide_layout(t);
    r.layout_checked = t.state == t.on;
    bool cut_last = std::any_of(r.faults.begin(), r.faults.end(), [&](const check_fault& f) {
        return f.line == t.last_filled && f.text.find("cut short") != std::string::npos;
    });
    // A cut last line is the cut record's fault, not a second one.
    if (t.broken && !(cut_last && t.fault.line == t.last_filled)) r.faults.push_back(t.fault);
    std::stable_sort(r.faults.begin(), r.faults.end(),
                     [](const check_fault& a, const check_fault& b) { return a.line < b.line; });
    return r;
}

void print_check_report(const check_result& r, const check_options& options,
                        const std::string& name, FILE* out) {
    if (r.header_read)
        std::fprintf(out, "%s: hdr %d %d %d: %d committees, images of %d x %d values\n",
                     name.c_str(), r.committees, r.rows, r.columns, r.committees, r.rows,
                     r.columns);
    for (const check_fault& f : r.faults)
        std::fprintf(out, "%s: line %lld: %s\n", name.c_str(), (long long)f.line, f.text.c_str());
    if (options.images_only && options.rows == 0)
        std::fprintf(out, "records: not known without --rows and --columns\n");
    else
        std::fprintf(out, "records: %lld\n", (long long)r.records);
    char low[32], high[32];
    low[format_value(r.low, low)] = 0;
    high[format_value(r.high, high)] = 0;
    if (r.values > 0)
        std::fprintf(out, "values: %lld, from %s to %s\n", (long long)r.values, low, high);
    else
        std::fprintf(out, "values: none\n");
    for (const auto& [code, records] : r.codes)
        std::fprintf(out, "code %d: %lld\n", code, (long long)records);
    std::fprintf(out, "layout: %s\n",
                 r.layout_checked ? "as varnok-data writes it, every line checked"
                                  : "not varnok-data's, lines not checked");
    if (r.faults.empty())
        std::fprintf(out, "clean\n");
    else
        std::fprintf(out, "%zu fault%s\n", r.faults.size(), r.faults.size() == 1 ? "" : "s");
}
