/*
 * Reads a pattern file once from start to end, gathers its faults by line and prints them as a
 * report. An item_cursor walks the text: skip_space moves to the next item and loads lines as
 * needed, and load_line also passes each new line to the layout tracker. The item readers stop at
 * the first thing varnok could not read, but the remaining lines are still loaded so that the
 * layout can be judged. Faults found at different stages are sorted by line at the end.
 */
#include "pattern_check.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>

#include "input_file.h"
#include "layout_check.h"
#include "numbers.h"
#include "pattern_reader.h"
#include "pattern_writer.h"

namespace {

// The file, a line at a time, and the place of the next byte to read.
struct item_cursor {
    // Borrowed: the caller opens the file and closes it after the check.
    FILE* file = nullptr;
    // `line` is a view of this buffer, so loading the next line invalidates `line` and whatever
    // was cut from it.
    std::string text;       ///< the current line
    bool too_long = false;  ///< reading stopped at a line longer than longest_line
    std::string_view line;
    size_t position = 0;
    int64_t number = 0;  ///< of the current line, from 1
    layout_tracker layout;
};

// Lines longer are not held: no row of numerals varnok reads at once comes near.
constexpr size_t longest_line = size_t(16) << 20;

// The next line; of a line too long, its first longest_line bytes, and then no more.
bool load_line(item_cursor& c) {
    // An overlong line still counts as loaded once, with its first bytes, so that it gets a number
    // and its items can be read; the call after it returns false. At the end of the file `number`
    // stays at the last line, which lets faults found there name a real line.
    c.position = 0;
    if (c.too_long ||
        (!read_bounded_line(c.file, longest_line, &c.text, &c.too_long) && !c.too_long)) {
        c.line = {};
        return false;
    }
    c.line = c.text;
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
    // At most 20 bytes are shown, followed by "..." when the item is longer. Bytes outside
    // printable ASCII appear in hex, so a byte 0xe9 is written as \xe9 and cannot upset a
    // terminal.
    std::string_view rest = rest_of_line(c);
    size_t end = 0;
    while (end < rest.size() && !is_space(rest[end])) ++end;
    std::string text = "\"";
    for (size_t i = 0; i < std::min<size_t>(end, 20); ++i) {
        // Unsigned, since a negative char would be widened to an int with its sign and print as
        // more than two hex digits.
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

// True, with the fault, when the numeral at the cursor (as `length_of` measures it) is longer
// than varnok reads: varnok then refuses the whole file.
bool overlong_here(const item_cursor& c, check_result& r, size_t (*length_of)(std::string_view)) {
    // This leaves the cursor where it is, so it has to be called before the numeral is read and
    // passed. The caller chooses the measure that fits the kind of numeral due.
    if (length_of(rest_of_line(c)) <= longest_numeral) return false;
    r.faults.push_back({c.number, quoted_item(c) + " is a numeral of more than " +
                                      std::to_string(longest_numeral) +
                                      " characters: varnok refuses the file"});
    return true;
}

// An integer as varnok reads it, cut to 16 bits; `raw` is its value before the cut, held
// at +-10^17 beyond that.
bool read_integer(item_cursor& c, int64_t* raw, int16_t* value) {
    std::string_view rest = rest_of_line(c);
    size_t length = integer_numeral_length(rest);
    if (length == 0) return false;
    // The cap is applied after every digit. From 10^17 the next step gives at most 10^18 + 9,
    // which still fits 64 bits, so a numeral of any length cannot overflow. A sign is not a digit
    // and is passed over by the loop.
    constexpr int64_t most = 100'000'000'000'000'000;
    int64_t magnitude = 0;
    for (char d : rest.substr(0, length))
        if (is_digit(d)) magnitude = std::min(most, magnitude * 10 + (d - '0'));
    *raw = rest[0] == '-' ? -magnitude : magnitude;
    *value = integer_value(rest.substr(0, length));
    // The cursor moves only on success; when no integer is found, it and both results are left as
    // they were.
    c.position += length;
    return true;
}

// A number read by read_integer, for a message.
std::string integer_text(int64_t raw) {
    // At the cap the true value is no longer known, so the text gives a bound instead of a number.
    if (raw == 100'000'000'000'000'000 || raw == -100'000'000'000'000'000)
        return std::string(raw < 0 ? "-" : "") + "1e17 or more";
    return std::to_string(raw);
}

// A real number as varnok reads it; 0 when there is none, -1 when it is beyond a float.
int read_real(item_cursor& c, float* value) {
    std::string_view rest = rest_of_line(c);
    size_t length = real_numeral_length(rest);
    if (length == 0) return 0;
    // The cursor moves past the numeral even when it is beyond a float. Callers therefore save the
    // position first and put it back to quote the item.
    c.position += length;
    return numeral_to_float(rest.substr(0, length), value) ? 1 : -1;
}

void add_fault(check_result& r, int64_t line, std::string text) {
    r.faults.push_back({line, std::move(text)});
}

// In the order of the fields array in read_header_fields, which shares its index.
const char* const header_fields[] = {"committee count", "row count", "column count"};

bool read_header_fields(item_cursor& c, check_result& r) {
    if (!load_line(c)) {
        add_fault(r, 1, "no readable header: the file is empty");
        return false;
    }
    if (c.line.substr(0, 3) != "hdr") {
        std::string_view l = c.line;
        while (!l.empty() && is_space(l[0])) l.remove_prefix(1);
        // "hdr" must be the very first bytes, so two likely causes get their own hint: space in
        // front of it, and the two bytes that open a gzip stream still showing in the text.
        const char* why = l.substr(0, 3) == "hdr" ? " (white space comes before it)"
                          : c.line.substr(0, 2) == "\x1f\x8b"
                              ? " (it is compressed twice; varnok inflates it once)"
                              : "";
        add_fault(r, 1,
                  std::string("no readable header: the file does not start with \"hdr\"") + why);
        return false;
    }
    // No space is required after "hdr": in "hdr5 8 8" the committee count 5 is read straight away.
    c.position = 3;
    int16_t* fields[] = {&r.committees, &r.rows, &r.columns};
    for (int f = 0; f < 3; ++f) {
        int64_t raw = 0;
        bool more = skip_space(c);
        if (more && overlong_here(c, r, integer_numeral_length)) return false;
        if (!more || !read_integer(c, &raw, fields[f])) {
            add_fault(r, more ? c.number : std::max<int64_t>(c.number, 1),
                      "no readable header: " +
                          (more ? quoted_item(c) + " where the " + header_fields[f] + " is due"
                                : std::string("the file ends before the ") + header_fields[f]));
            return false;
        }
        // A count that does not fit is a fault but does not stop the check, which goes on with the
        // cut value as varnok would. A row count of 65544 goes on as 8, because 65544 - 65536 = 8.
        if (raw != *fields[f])
            add_fault(r, c.number,
                      std::string(header_fields[f]) + " " + integer_text(raw) +
                          " is beyond 16 bits and reads as " + std::to_string(*fields[f]));
    }
    // Set before the counts are tested, so the report shows the header even when it is refused for
    // a count below 1.
    r.header_read = true;
    if (r.committees < 1 || r.rows < 1 || r.columns < 1) {
        add_fault(r, c.number, "header has a count below 1: varnok refuses the file");
        return false;
    }
    return true;
}

// Kept per code as written, before the cut to 16 bits. Codes 1 and 65537 thus have separate
// entries here, though both are counted under code 1 in r.codes.
struct code_use {
    int64_t records = 0;
    int64_t first_line = 0;
    int16_t read_as = 0;
};

// What varnok learns for `code`: its bits for each committee, put back together.
int16_t trained_code(int16_t code, int committees) {
    // With 2 committees, code 5 (binary 101) keeps its two lowest bits and comes back as 1.
    std::vector<int16_t> bits(committees);
    for (int i = 0; i < committees; ++i) bits[i] = code_bit(code, i);
    return category_code(bits);
}

void note_code_faults(check_result& r, const std::map<int64_t, code_use>& uses) {
    int committees = r.committees;
    std::string held = committees >= 16 ? std::string("codes -32768 to 32767")
                                        : "codes 0 to " + std::to_string((1 << committees) - 1);
    for (const auto& [raw, use] : uses) {
        // The comparison is with the code as written, not as cut. With 2 committees 65537 is read
        // as 1 and trained as 1, yet it is still a fault because 1 is not 65537. Each distinct
        // code gives one fault, at the line where it was first seen.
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
    // The cursor must stand at the start of the item, since the message quotes what is there.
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
    // check_pattern_file looks for the words "cut short" in this text to recognise a cut record,
    // so the two must change together.
    add_fault(r, line, "last record (" + std::to_string(number) + ") cut short: " + what);
}

// Reads one record's values (then its code); false when reading stops in or before it.
bool read_record(item_cursor& c, check_result& r, int64_t number, int64_t per_record, bool codes,
                 std::map<int64_t, code_use>& uses) {
    // The range is kept apart from the totals until the record is complete, so a record that is
    // cut or unreadable leaves no trace in them.
    float low = 0, high = 0;
    // The search for the next item runs on over trailing empty lines; this keeps the line of the
    // last value read, which is where a cut record is reported.
    int64_t last_line = c.number;
    for (int64_t k = 0; k < per_record; ++k) {
        if (!skip_space(c)) {
            // Ending before the first value is the normal end of the file and no fault.
            if (k > 0) note_cut(r, last_line, number, k, per_record, codes);
            return false;
        }
        if (overlong_here(c, r, real_numeral_length)) return false;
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
        if (overlong_here(c, r, integer_numeral_length)) return false;
        int64_t raw = 0;
        int16_t code = 0;
        if (!read_integer(c, &raw, &code)) {
            note_unreadable(r, c, false, "the code of record " + std::to_string(number));
            return false;
        }
        code_use& use = uses[raw];
        // The first use fixes the line that note_code_faults will name and the cut value it will
        // train.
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
    // Without a record size nothing can be called a whole or a cut record, so values are counted
    // one by one, r.records stays 0 and the range takes in each value as it comes.
    while (skip_space(c)) {
        if (overlong_here(c, r, real_numeral_length)) return;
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
    // The tracker must be started before the first line is loaded, because load_line feeds it.
    start_layout(c.layout, options.images_only, options.rows, options.columns);
    if (!options.images_only && read_header_fields(c, r)) {
        size_layout(c.layout, r.rows, r.columns);
        std::map<int64_t, code_use> uses;
        const int64_t per_record = int64_t(r.rows) * r.columns;
        // read_record does all the work and ends the loop. The codes are examined afterwards even
        // if reading stopped early, so those of the complete records are still reported.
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
    if (c.too_long)
        add_fault(r, c.number,
                  "a line of more than " + std::to_string(longest_line >> 20) +
                      " MiB: check reads no further");
    layout_tracker& t = c.layout;
    // end_layout comes first so that it runs even after an overlong line, as it must before
    // t.broken is read below. With such a line the rest of the file was not seen, so the layout
    // cannot count as checked.
    r.layout_checked = end_layout(t) && !c.too_long;
    bool cut_last = std::any_of(r.faults.begin(), r.faults.end(), [&](const check_fault& f) {
        return f.line == t.last_filled && f.text.find("cut short") != std::string::npos;
    });
    // A cut last line is the cut record's fault, not a second one.
    if (t.broken && !(cut_last && t.fault.line == t.last_filled)) r.faults.push_back(t.fault);
    // Code and layout faults are added after those met while reading, although they may belong to
    // earlier lines. The stable sort keeps faults of one line in the order they were found.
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
    // A code has 16 bits: every committee past the 16th learns the sign bit once more.
    if (r.header_read && r.committees > 16) {
        // With 20 committees this reads "committees 17 to 20 learn"; with 17 the singular form is
        // used.
        std::string which = r.committees == 17
                                ? "committee 17 learns"
                                : "committees 17 to " + std::to_string(r.committees) + " learn";
        std::fprintf(out, "%s: %s only the sign bit of each code again (a code has 16 bits)\n",
                     name.c_str(), which.c_str());
    }
    for (const check_fault& f : r.faults)
        std::fprintf(out, "%s: line %lld: %s\n", name.c_str(), (long long)f.line, f.text.c_str());
    // Zero rows means that no size was given. "records: 0" would then be misleading, since the
    // file may hold many values.
    if (options.images_only && options.rows == 0)
        std::fprintf(out, "records: not known without --rows and --columns\n");
    else
        std::fprintf(out, "records: %lld\n", (long long)r.records);
    char low[32], high[32];
    // format_value returns the length it wrote, and that index is where the terminating zero goes
    // for the %s below.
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
    // A file laid out in some other way is not a fault in itself, so the layout line above does
    // not affect this count.
    if (r.faults.empty())
        std::fprintf(out, "clean\n");
    else
        std::fprintf(out, "%zu fault%s\n", r.faults.size(), r.faults.size() == 1 ? "" : "s");
}
