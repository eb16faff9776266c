#include "pattern_reader.h"

#include <sys/stat.h>

void attach_reader(pattern_reader& reader, FILE* file) {
    attach_scanner(reader.scanner, file);
    reader.pattern_count = 0;
}

bool read_header(pattern_reader& reader, committee_model& model) {
    rewind_scanner(reader.scanner);
    reader.pattern_count = 0;
    if (!scan_literal(reader.scanner, "hdr")) return false;
    for (int16_t* field : {&model.committee_count, &model.row_count, &model.column_count}) {
        if (!scan_integer(reader.scanner, field)) return false;
    }
    skip_space(reader.scanner);
    return true;
}

bool read_elements(pattern_reader& reader, committee_model& model) {
    for (int32_t k = 0; k + 1 < model.element_count; ++k) {
        if (!scan_real(reader.scanner, &model.pattern[k])) return false;
    }
    return true;
}

bool read_label(pattern_reader& reader, committee_model& model) {
    int16_t code;
    if (!scan_integer(reader.scanner, &code)) return false;
    for (int i = 0; i < model.committee_count; ++i) model.desired_bits[i] = code_bit(code, i);
    ++reader.pattern_count;
    return true;
}

bool read_training_record(pattern_reader& reader, committee_model& model) {
    return read_elements(reader, model) && read_label(reader, model);
}

FILE* open_pattern_file(const std::string& name) {
    FILE* file = std::fopen(name.c_str(), "r");
    struct stat info;
    if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
