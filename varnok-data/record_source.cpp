/*
 * Hands out the records of a CSV, LIBSVM or IDX input one at a time, holding one in memory however
 * large the input is. open_source settles the shape, next_record reads on until the end or a
 * fault, and restart_source goes back to the first record. After open_source a text input is ready
 * to read, but IDX files have only been checked: they need restart_source before the first
 * next_record.
 */
#include "record_source.h"

#include <cerrno>
#include <cstring>

#include "input_file.h"
#include "text_scanner.h"

namespace {

// Reads IDX file `name` through once, holding none of its records, and checks its header and
// size.
bool check_idx(const std::string& name, int dimensions, idx_file* idx, std::string* error) {
    std::string head;
    uint64_t total = 0;
    auto take = [&](std::string_view part) {
        // The parts may be of any size, so the header is gathered across them: after a part of 10
        // bytes, 6 more come from the next.
        if (head.size() < 16) head.append(part.substr(0, 16 - head.size()));
        total += part.size();
    };
    return scan_input_file(name, take, error) &&
           parse_idx_header(head, total, dimensions, name, idx, error);
}

// Opens IDX file `name` at its first record.
FILE* open_idx_records(const std::string& name, int dimensions, std::string* error) {
    FILE* file = open_text_input(name, error);
    char header[16];
    const size_t size = idx_header_size(dimensions);
    if (file && std::fread(header, 1, size, file) != size) {
        std::fclose(file);
        *error = name + ": cannot read: it changed since it was checked";
        return nullptr;
    }
    return file;
}

void close_streams(record_source& source) {
    // Nulling each pointer lets restart_source and the destructor both call this without closing a
    // stream twice.
    for (FILE** f : {&source.stream, &source.label_stream}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
}

}  // namespace

bool open_source(const data_settings& s, record_source& source, std::string* error) {
    source.kind = s.command;
    source.name = s.inputs[0];
    source.place = s.label;
    source.csv_header = s.csv_header;
    if (s.command != data_command::from_idx) {
        source.shape = {s.rows, s.columns};
        return restart_source(source, error);
    }
    source.labels_name = s.inputs[1];
    if (!check_idx(source.name, 3, &source.images, error) ||
        !check_idx(source.labels_name, 1, &source.labels, error))
        return false;
    // Images and labels are matched by position alone, so unequal counts would leave records
    // without a partner.
    if (source.images.count != source.labels.count) {
        *error = source.name + " holds " + std::to_string(source.images.count) + " images but " +
                 source.labels_name + " " + std::to_string(source.labels.count) + " labels";
        return false;
    }
    source.shape = {source.images.rows, source.images.columns};
    return true;
}

read_status next_record(record_source& source, source_record& record, std::string* error) {
    const int64_t values = source.shape.rows * source.shape.columns;
    if (source.kind == data_command::from_idx) {
        // `next` counts the records already given, so a file of none ends here before any read.
        if (source.next == source.images.count) return read_status::end;
        std::vector<uint8_t>& image = source.item;
        image.resize(source.images.item_size);
        uint8_t label = 0;
        if (std::fread(image.data(), 1, image.size(), source.stream) != image.size() ||
            std::fread(&label, 1, 1, source.label_stream) != 1) {
            *error = source.name + ": record " + std::to_string(source.next + 1) +
                     ": cannot read: the input changed since it was checked";
            return read_status::fault;
        }
        record.values.assign(image.begin(), image.begin() + values);
        record.label = label;
        ++source.next;
        return read_status::record;
    }
    // A line holds at most a field a value and the label, none longer than a numeral read.
    const size_t longest = size_t(values + 1) * (longest_numeral + 2);
    std::string_view line;
    do {
        bool too_long = false;
        // False means a line too long, a read error or the plain end, and the tests below tell
        // them apart in that order.
        if (!read_bounded_line(source.stream, longest, &source.line, &too_long)) {
            if (too_long) {
                *error = source.name + ": line " + std::to_string(source.line_number + 1) +
                         ": longer than any row of " + std::to_string(values) + " values (" +
                         std::to_string(longest) + " bytes)";
                return read_status::fault;
            }
            if (std::ferror(source.stream)) {
                *error = source.name + ": cannot read: " +
                         (errno == EBADMSG ? "the compressed data is damaged or cut short"
                                           : std::strerror(errno));
                return read_status::fault;
            }
            return read_status::end;
        }
        ++source.line_number;
        line = source.line;
        // Done before the test for an empty line, so that a blank line with a Windows line end is
        // skipped too.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    } while (line.empty() || (source.csv_header && source.line_number == 1));
    record.line = source.line_number;
    std::string why;
    bool ok =
        source.kind == data_command::from_csv
            ? parse_csv_row(line, int32_t(values), source.place, record.values, &record.label, &why)
            : parse_libsvm_row(line, int32_t(values), record.values, &record.label, &why);
    if (ok) return read_status::record;
    *error = source.name + ": line " + std::to_string(record.line) + ": " + why;
    return read_status::fault;
}

bool restart_source(record_source& source, std::string* error) {
    source.next = 0;
    // Must go back to 0 on each pass: next_record knows the CSV header by line number 1 and would
    // otherwise parse it as a record.
    source.line_number = 0;
    close_streams(source);
    if (source.kind != data_command::from_idx) {
        source.stream = open_text_input(source.name, error);
        return source.stream != nullptr;
    }
    // Both are opened even if the first fails; a stream left open by a half failure is closed at
    // the next restart or by the destructor.
    source.stream = open_idx_records(source.name, 3, error);
    source.label_stream = open_idx_records(source.labels_name, 1, error);
    return source.stream && source.label_stream;
}

record_source::~record_source() {
    close_streams(*this);
}

// `index` counts from 0 and matters for IDX input alone, where index 0 is named record 1; text
// input uses the line kept in the record.
std::string record_place(const record_source& source, const source_record& record, int64_t index) {
    if (source.kind == data_command::from_idx)
        return source.name + ": record " + std::to_string(index + 1);
    return source.name + ": line " + std::to_string(record.line);
}
