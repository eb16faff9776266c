#include "record_source.h"

#include <cerrno>
#include <cstring>

#include "input_file.h"
#include "text_scanner.h"

bool open_source(const data_settings& s, record_source& source, std::string* error) {
    source.kind = s.command;
    source.name = s.inputs[0];
    source.place = s.label;
    source.csv_header = s.csv_header;
    if (s.command != data_command::from_idx) {
        source.shape = {s.rows, s.columns};
        return restart_source(source, error);
    }
    if (!read_input_file(source.name, &source.text, error)) return false;
    source.labels_name = s.inputs[1];
    if (!parse_idx(source.text, 3, source.name, &source.images, error) ||
        !read_input_file(source.labels_name, &source.label_text, error) ||
        !parse_idx(source.label_text, 1, source.labels_name, &source.labels, error))
        return false;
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
        if (source.next == source.images.count) return read_status::end;
        const uint8_t* image = source.images.data + size_t(source.next) * source.images.item_size;
        record.values.assign(image, image + values);
        record.label = source.labels.data[source.next++];
        return read_status::record;
    }
    // A line holds at most a field a value and the label, none longer than a numeral read.
    const size_t longest = size_t(values + 1) * (longest_numeral + 2);
    std::string_view line;
    do {
        bool too_long = false;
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
    if (source.kind == data_command::from_idx) return true;
    if (source.stream) std::fclose(source.stream);
    source.line_number = 0;
    source.stream = open_text_input(source.name, error);
    return source.stream != nullptr;
}

record_source::~record_source() {
    if (stream) std::fclose(stream);
}

std::string record_place(const record_source& source, const source_record& record, int64_t index) {
    if (source.kind == data_command::from_idx)
        return source.name + ": record " + std::to_string(index + 1);
    return source.name + ": line " + std::to_string(record.line);
}
