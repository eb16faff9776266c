#include "model/model_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "io/code_book.h"
#include "io/float_text.h"
#include "io/numbers.h"
#include "io/readable_file.h"
#include "io/replacing_file.h"
#include "model/run_error.h"

namespace {

bool fail(std::string* err, std::string message) {
    *err = std::move(message);
    return false;
}

constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Text bound for the file, with the checksum of all of it so far.
struct checked_writer {
    FILE* file = nullptr;
    uint32_t crc = 0;
    std::string buffer;
    bool failed = false;
};

void flush(checked_writer& w) {
    w.crc = crc32_update(w.crc, w.buffer.data(), w.buffer.size());
    if (std::fwrite(w.buffer.data(), 1, w.buffer.size(), w.file) != w.buffer.size())
        w.failed = true;
    w.buffer.clear();
}

void put(checked_writer& w, std::string_view text) {
    w.buffer += text;
    if (w.buffer.size() >= (1 << 16)) flush(w);
}

void put_float(checked_writer& w, float value) {
    char text[float_text_max];
    put(w, std::string_view(text, format_float(value, text)));
}

void put_double(checked_writer& w, double value) {
    put(w, double_text(value));
}

// "crc32 " and 8 hex digits, of either case, then the line end; the digits' value.
bool is_checksum_line(const std::string& line, bool* lower_case, uint32_t* value) {
    if (line.size() != 15 || line[5] != ' ' || line.back() != '\n') return false;
    std::string key = line.substr(0, 5);
    if (key != "crc32" && key != "CRC32") return false;
    *lower_case = key == "crc32";
    *value = 0;
    for (size_t i = 6; i < 14; ++i) {
        char c = line[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return false;
        if (c >= 'A' && c <= 'F') *lower_case = false;
        *value = *value << 4 | uint32_t(digit);
    }
    return true;
}

// What the first pass over a model file saw, line by line.
struct file_lines {
    std::string first;                  // the first line, with its line end
    std::string last_text;              // the last line that is not empty, with its line end
    std::string tail;                   // text after the last line end
    uint32_t crc_before_last_text = 0;  // the checksum of every byte before last_text
    int64_t first_empty = 0;            // the number of the first empty line; 0: none
    int64_t empty_after_text = 0;       // empty lines after last_text
    bool text_after_checksum = false;   // a line that is not empty follows a checksum line
    bool crlf = false;                  // a line ends in CR LF
};

file_lines read_lines(FILE* file) {
    file_lines f;
    std::string line;
    uint32_t crc = 0, crc_at_line = 0;
    int64_t number = 0;
    bool seen_checksum = false, first_done = false;
    char previous = 0;
    std::vector<char> chunk(1 << 16);
    size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            char c = chunk[i];
            crc = crc32_update(crc, &c, 1);
            if (line.size() < 80) line.push_back(c);
            if (c == '\n' && previous == '\r') f.crlf = true;
            previous = c;
            if (c != '\n') continue;
            ++number;
            if (!first_done) f.first = line, first_done = true;
            bool lower = true;
            uint32_t value = 0;
            if (line == "\n") {
                if (f.first_empty == 0) f.first_empty = number;
                ++f.empty_after_text;
            } else {
                if (seen_checksum) f.text_after_checksum = true;
                seen_checksum = seen_checksum || is_checksum_line(line, &lower, &value);
                f.last_text = line;
                f.crc_before_last_text = crc_at_line;
                f.empty_after_text = 0;
            }
            crc_at_line = crc;
            line.clear();
        }
    }
    if (!first_done) f.first = line;
    f.tail = line;
    if (!f.tail.empty() && seen_checksum) f.text_after_checksum = true;
    return f;
}

// The first pass over a model file: its first line, and the checksum at its end; the
// version into `version_read`. "" or the fault.
std::string whole_file_fault(FILE* file, int64_t* version_read) {
    file_lines f = read_lines(file);
    if (std::ferror(file)) return "can't read model file!";
    const std::string name = std::string(model_format) + " ";
    const std::string truncated = "model file is truncated (no checksum line at its end)!";
    if (f.first.empty() || f.first.back() != '\n') {
        // Cut inside its first line, or no model at all.
        const std::string& line = f.first;
        bool cut = line.compare(0, name.size(), name, 0, line.size()) == 0 && !line.empty();
        return cut || line.starts_with(name) ? truncated : "model file is not a varnok model!";
    }
    if (!f.first.starts_with(name)) return "model file is not a varnok model!";
    // A model passed through a DOS editor or transfer: every line is there, each with a CR.
    if (f.crlf) return "model file has CR LF line ends; a model's lines end in LF alone!";
    std::string version = f.first.substr(name.size(), f.first.size() - name.size() - 1);
    int64_t number = 0;
    if (!parse_count(version.c_str(), 0, INT32_MAX, &number))
        return "model file is not a varnok model!";
    if (number < oldest_model_version || number > model_version)
        return "model file has version " + version + "; this program reads versions " +
               std::to_string(oldest_model_version) + " to " + std::to_string(model_version) + "!";
    *version_read = number;
    bool lower = true;
    uint32_t stated = 0;
    if (!f.tail.empty()) {
        if (is_checksum_line(f.tail + "\n", &lower, &stated))
            return "model file has no line end after its checksum line!";
        return f.text_after_checksum ? "model file has text after its checksum line!" : truncated;
    }
    if (!is_checksum_line(f.last_text, &lower, &stated))
        return f.text_after_checksum ? "model file has text after its checksum line!" : truncated;
    if (f.empty_after_text > 0) return "model file has an empty line after its checksum line!";
    if (!lower)
        return "model file has its checksum line in capitals ('" + f.last_text.substr(0, 14) +
               "'); it is written in lower case!";
    if (stated != f.crc_before_last_text) {
        // A saved model has no empty line: one added would also change the checksum.
        if (f.first_empty != 0)
            return "model file has an empty line (line " + std::to_string(f.first_empty) + ")!";
        return "model file is damaged (its checksum does not match)!";
    }
    return "";
}

bool check_whole(FILE* file, int64_t* version_read, std::string* err) {
    std::string fault = whole_file_fault(file, version_read);
    return fault.empty() || fail(err, fault);
}

// The next item of at most 63 bytes after white space; empty at the end of the file.
std::string next_item(FILE* file) {
    std::string item;
    int c;
    while ((c = getc_unlocked(file)) != EOF && (c == ' ' || c == '\n')) {
    }
    while (c != EOF && c != ' ' && c != '\n') {
        if (item.size() == 63) return item;
        item.push_back(static_cast<char>(c));
        c = getc_unlocked(file);
    }
    return item;
}

// An item that should be a finite float; false with "not a number" and the like.
bool read_float(const std::string& item, float* value, std::string* err) {
    switch (read_float_token(item, value)) {
        case float_reading::out_of_range:
            return fail(err, "beyond the float range");
        case float_reading::not_a_number:
            return fail(err, "not a number");
        case float_reading::not_finite:
            return fail(err, "not a finite number");
        case float_reading::ok:
            break;
    }
    return true;
}

struct model_sizes {
    int64_t committees = 0, rows = 0, columns = 0, tlus = 0;
    int64_t passes = 0;
    std::vector<int16_t> codes;
    std::vector<pass_record> history;
    code_book book;
};

// A code of the codes line: an optional "-" and digits, within 16 bits.
bool read_code(const std::string& item, int16_t* code) {
    bool negative = item.starts_with("-");
    int64_t magnitude = 0;
    if (!parse_count(item.c_str() + negative, 0, negative ? 32768 : 32767, &magnitude))
        return false;
    *code = int16_t(negative ? -magnitude : magnitude);
    return true;
}

// The rest of the line, at most 127 bytes of it; the line end is read too.
std::string rest_of_line(FILE* file) {
    std::string line;
    int c;
    while ((c = getc_unlocked(file)) != EOF && c != '\n')
        if (line.size() < 127) line.push_back(static_cast<char>(c));
    return line;
}

// The items of `line` between single blanks.
std::vector<std::string> split_items(const std::string& line) {
    std::vector<std::string> items(1);
    for (char c : line) {
        if (c == ' ')
            items.emplace_back();
        else
            items.back().push_back(c);
    }
    return items;
}

// A validation accuracy of the history: "-" for a pass not validated, else a percentage.
bool read_accuracy(const std::string& item, double* value) {
    if (item == "-") return *value = -1, true;
    return read_double_token(item, value) && *value >= 0 && *value <= 100;
}

// The history's entries, one a pass, the last that of the pass count; `item` is the item
// after them.
bool parse_pass_history(FILE* file, model_sizes& sizes, std::string* item, std::string* err) {
    std::string value = next_item(file);
    int64_t count = 0;
    if (!parse_count(value.c_str(), 0, sizes.passes, &count))
        return fail(err, "model file has a bad history count '" + value + "' (at most its " +
                             std::to_string(sizes.passes) + " passes)!");
    for (int64_t k = 1; k <= count; ++k) {
        const int64_t expected = sizes.passes - count + k;
        const std::string entry = "model file history entry " + std::to_string(k);
        pass_record r;
        // A line each, so that a line cut short is not made whole by the next one.
        const std::string line = rest_of_line(file);
        const std::vector<std::string> items = split_items(line);
        if (items.size() != 4)
            return fail(err, entry +
                                 " is not the four items of a pass (pass, missed, records, "
                                 "accuracy): '" +
                                 line + "'!");
        const std::string &pass = items[0], &missed = items[1], &records = items[2],
                          &accuracy = items[3];
        if (!parse_count(pass.c_str(), 1, INT64_MAX, &r.pass) || r.pass != expected)
            return fail(err, entry + " has pass '" + pass + "', " + std::to_string(expected) +
                                 " expected!");
        const std::string of_pass = entry + " (pass " + pass + ")";
        if (!parse_count(records.c_str(), 0, INT64_MAX, &r.records))
            return fail(err, of_pass + " has a bad record count '" + records + "'!");
        if (!parse_count(missed.c_str(), 0, r.records, &r.missed))
            return fail(err, of_pass + " has a bad missed count '" + missed + "' (of " + records +
                                 " records)!");
        if (!read_accuracy(accuracy, &r.validation))
            return fail(err, of_pass + " has a bad validation accuracy '" + accuracy +
                                 "' (a percentage, or - when not validated)!");
        sizes.history.push_back(r);
    }
    *item = next_item(file);
    return true;
}

// Version 2's pass count and codes, after the maxel.
bool parse_history(FILE* file, model_sizes& sizes, std::string* err) {
    std::string key = next_item(file), value = next_item(file);
    if (key != "passes")
        return fail(err, "model file is malformed: '" + key + "' where 'passes' belongs!");
    if (!parse_count(value.c_str(), 0, INT64_MAX, &sizes.passes))
        return fail(err, "model file has a bad pass count '" + value + "'!");
    key = next_item(file), value = next_item(file);
    if (key != "codes")
        return fail(err, "model file is malformed: '" + key + "' where 'codes' belongs!");
    int64_t count = 0;
    if (!parse_count(value.c_str(), 0, 65536, &count))
        return fail(err, "model file has a bad count of codes '" + value + "'!");
    for (int64_t c = 0; c < count; ++c) {
        std::string item = next_item(file);
        int16_t code = 0;
        if (!read_code(item, &code) || (!sizes.codes.empty() && code <= sizes.codes.back()))
            return fail(err,
                        "model file has a bad code '" + item + "' (codes are ascending, 16 bits)!");
        sizes.codes.push_back(code);
    }
    return true;
}

// A whole line, its end read too; false at the end of the file before one.
bool whole_line(FILE* file, std::string* line) {
    line->clear();
    int c;
    while ((c = getc_unlocked(file)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    return c == '\n';
}

// Version 3's code book, after the codes: "book L" and the L lines of the book's own file.
bool parse_book(FILE* file, model_sizes& sizes, std::string* err) {
    std::string key = next_item(file), value = next_item(file);
    if (key != "book")
        return fail(err, "model file is malformed: '" + key + "' where 'book' belongs!");
    int64_t lines = 0;
    // The format line, the committees line and at most 32768 classes.
    if (!parse_count(value.c_str(), 3, 32770, &lines))
        return fail(err, "model file has a bad code book line count '" + value + "'!");
    std::string text, line;
    for (int64_t n = 0; n < lines; ++n) {
        if (!whole_line(file, &line))
            return fail(err, "model file is truncated (no checksum line at its end)!");
        text += line + "\n";
    }
    std::string fault;
    if (!parse_code_book(text, "model file code book", &sizes.book, &fault))
        return fail(err, fault + "!");
    if (sizes.book.committees != sizes.committees)
        return fail(err, "model file code book is for " + std::to_string(sizes.book.committees) +
                             " committees; the model has " + std::to_string(sizes.committees) +
                             "!");
    return true;
}

// The second pass, once the checksum holds: sizes, maxel, pass count and codes, and the
// weights in file order.
bool parse_model(FILE* file, int64_t version, uint64_t memory_budget, model_sizes& sizes,
                 float* maxel, std::vector<float>& values, std::string* err) {
    next_item(file), next_item(file);  // the first line, checked already
    struct {
        const char* key;
        int64_t* value;
    } fields[] = {{"committees", &sizes.committees},
                  {"rows", &sizes.rows},
                  {"columns", &sizes.columns},
                  {"tlus", &sizes.tlus}};
    for (const auto& f : fields) {
        std::string key = next_item(file), value = next_item(file);
        if (key != f.key)
            return fail(err,
                        "model file is malformed: '" + key + "' where '" + f.key + "' belongs!");
        if (!parse_count(value.c_str(), 1, INT16_MAX, f.value))
            return fail(
                err, "model file has " + key + " " + value + ", beyond the limits of 1 to 32767!");
    }
    const int64_t elements = sizes.rows * sizes.columns + 1;
    const uint64_t count = uint64_t(sizes.committees) * uint64_t(sizes.tlus) * uint64_t(elements);
    // The weights are held twice for a moment: as read, then in the model's layout.
    uint64_t bytes =
        committee_bytes(int32_t(sizes.committees), int32_t(elements), int32_t(sizes.tlus)) +
        4 * count;
    if (bytes > memory_budget_bytes(memory_budget))
        return fail(err, "model file sizes do not fit in memory!");
    std::string key = next_item(file), value = next_item(file);
    if (key != "maxel")
        return fail(err, "model file is malformed: '" + key + "' where 'maxel' belongs!");
    std::string fault;
    if (!read_float(value, maxel, &fault) || *maxel < 0)
        return fail(err, "model file has a bad maxel '" + value + "'!");
    if (version >= 2 && !parse_history(file, sizes, err)) return false;
    if (version >= 3 && !parse_book(file, sizes, err)) return false;
    // The pass history is optional: a model saved before it was kept has none.
    std::string item = next_item(file);
    // Version 3 is newer than the history, which every such file has.
    if (version >= 3 && item != "history")
        return fail(err, "model file is malformed: '" + item + "' where 'history' belongs!");
    if (version >= 2 && item == "history" && !parse_pass_history(file, sizes, &item, err))
        return false;
    try {
        values.resize(count);
    } catch (const std::bad_alloc&) {
        return fail(err, "model file sizes do not fit in memory!");
    }
    uint64_t read = 0;
    for (; item != "crc32"; item = next_item(file)) {
        if (item.empty())
            return fail(err, "model file is truncated (no checksum line at its end)!");
        if (read < count) {
            if (!read_float(item, &values[read], &fault)) {
                uint64_t per_tlu = uint64_t(elements), per_committee = per_tlu * sizes.tlus;
                return fail(err, "model file weight " + std::to_string(read + 1) + " (committee " +
                                     std::to_string(read / per_committee) + ", TLU " +
                                     std::to_string(read % per_committee / per_tlu) + ", element " +
                                     std::to_string(read % per_tlu) + ") is " + fault + ": '" +
                                     item + "'!");
            }
        }
        ++read;
    }
    if (read != count)
        return fail(err, "model file has " + std::to_string(read) + " weights, " +
                             std::to_string(count) + " expected!");
    return true;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = crc_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool write_model(const committee_model& model, FILE* file) {
    checked_writer w;
    w.file = file;
    const bool book = has_code_book(model);
    const int version = book ? model_version : model_version_without_book;
    put(w, std::string(model_format) + " " + std::to_string(version) + "\n");
    put(w, "committees " + std::to_string(model.committee_count) + "\n");
    put(w, "rows " + std::to_string(model.row_count) + "\n");
    put(w, "columns " + std::to_string(model.column_count) + "\n");
    put(w, "tlus " + std::to_string(model.tlus_per_committee) + "\n");
    put(w, "maxel ");
    put_float(w, model.maxel);
    put(w, "\npasses ");
    put(w, std::to_string(model.passes));
    put(w, "\ncodes ");
    put(w, std::to_string(model.known_codes.size()));
    for (int16_t code : model.known_codes) {
        put(w, " ");
        put(w, std::to_string(code));
    }
    if (book) {
        const std::string text = code_book_text(model.book);
        put(w, "\nbook " + std::to_string(std::count(text.begin(), text.end(), '\n')) + "\n");
        put(w, std::string_view(text).substr(0, text.size() - 1));
    }
    put(w, "\nhistory ");
    put(w, std::to_string(model.history.size()));
    put(w, "\n");
    for (const pass_record& r : model.history) {
        put(w, std::to_string(r.pass) + " " + std::to_string(r.missed) + " " +
                   std::to_string(r.records) + " ");
        if (r.validation < 0)
            put(w, "-");
        else
            put_double(w, r.validation);
        put(w, "\n");
    }
    for (size_t t = 0; t < model.tlu_total; ++t) {
        for (int32_t k = 0; k < model.element_count; ++k) {
            if (k > 0) put(w, " ");
            put_float(w, weight(model, t, k));
        }
        put(w, "\n");
    }
    flush(w);
    char sum[32];
    std::snprintf(sum, sizeof sum, "crc32 %08x\n", w.crc);
    put(w, sum);
    flush(w);
    return !w.failed;
}

uint64_t model_file_bytes_at_most(const committee_model& model, int64_t passes_ahead) {
    // The shortest text of a float is at most 15 characters ("-1.17549435e-38"), then a
    // blank or the line end; each size line at most 17 ("committees 32767\n").
    // The pass count at most 27 ("passes " and 19 digits and the line end), the codes line
    // "codes " and its count, then 7 for each code ("-32768 "); the history line 28, then
    // for each pass three counts of at most 19 digits and the shortest text of a double, at
    // most 24 ("-2.2250738585072014e-308"), each with its blank or line end.
    const uint64_t lines = 15 + 4 * 17 + 22 + 27 + 13 + 28, checksum = 15, per_pass = 3 * 20 + 25;
    const uint64_t passes =
        uint64_t(model.history.size()) + uint64_t(std::max<int64_t>(passes_ahead, 0));
    // The book's line, "book " and a count of at most 5 digits, then the book as its file.
    const uint64_t book = has_code_book(model) ? 11 + code_book_text(model.book).size() : 0;
    return lines + 7 * uint64_t(model.known_codes.size()) + book + per_pass * passes +
           uint64_t(model.tlu_total) * uint64_t(model.element_count) * 16 + checksum;
}

bool write_model_file(const committee_model& model, replacing_file& f, std::string* err) {
    std::string fault;
    errno = 0;
    bool saved = write_model(model, f.file);
    if (!saved) {
        fault = errno ? std::strerror(errno) : "a write failed";
        abandon_replacing(f);
    }
    if (saved) saved = commit_replacing(f, &fault);
    return saved || fail(err, "can't write model file: " + fault + "!");
}

bool save_model(const committee_model& model, const std::string& path, std::string* err) {
    replacing_file f;
    std::string fault;
    if (!open_replacing(f, path, &fault))
        return fail(err, "can't write model file: " + fault + "!");
    return write_model_file(model, f, err);
}

bool load_model(const std::string& path, uint64_t memory_budget, committee_model& model,
                std::string* err) {
    FILE* file = open_for_reading(path);
    if (!file) return fail(err, "can't open model file!");
    model_sizes sizes;
    float maxel = 0;
    std::vector<float> values;
    int64_t version = 0;
    bool read = check_whole(file, &version, err);
    if (read) {
        std::rewind(file);
        read = parse_model(file, version, memory_budget, sizes, &maxel, values, err);
    }
    std::fclose(file);
    if (!read) return false;
    model.committee_count = int16_t(sizes.committees);
    model.row_count = int16_t(sizes.rows);
    model.column_count = int16_t(sizes.columns);
    if (!size_committees(model, int32_t(sizes.tlus), memory_budget))
        return fail(err, "model file sizes do not fit in memory!");
    const float* v = values.data();
    for (size_t t = 0; t < model.tlu_total; ++t)
        for (int32_t k = 0; k < model.element_count; ++k) weight(model, t, k) = *v++;
    model.maxel = maxel;
    model.passes = sizes.passes;
    model.known_codes = std::move(sizes.codes);
    model.history = std::move(sizes.history);
    set_code_book(model, std::move(sizes.book));
    return true;
}
