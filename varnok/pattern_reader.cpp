#include "pattern_reader.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

void take_label(pattern_reader& reader, committee_model& model, int16_t code) {
    for (int i = 0; i < model.committee_count; ++i) model.desired_bits[i] = code_bit(code, i);
    ++reader.pattern_count;
}

}  // namespace

void attach_reader(pattern_reader& reader, FILE* file) {
    attach_scanner(reader.scanner, file);
    reader.pattern_count = 0;
    clear_cache(reader.cache);
}

bool read_header(pattern_reader& reader, committee_model& model) {
    record_cache& cache = reader.cache;
    reader.pattern_count = 0;
    cache.replayed = 0;
    file_stamp now = stamp_of(reader.scanner.file);
    int16_t* fields[] = {&model.committee_count, &model.row_count, &model.column_count};
    if (cache.valid && now == cache.stamp) {
        for (int f = 0; f < 3; ++f) *fields[f] = cache.header[f];
        return true;
    }
    clear_cache(cache);
    rewind_scanner(reader.scanner);
    if (!scan_literal(reader.scanner, "hdr")) return false;
    for (int16_t* field : fields) {
        if (!scan_integer(reader.scanner, field)) return false;
    }
    skip_space(reader.scanner);
    if (cache.enabled && now.size >= 0) {
        cache.valid = true;
        cache.stamp = now;
        for (int f = 0; f < 3; ++f) cache.header[f] = *fields[f];
    }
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
    take_label(reader, model, code);
    return true;
}

bool read_training_record(pattern_reader& reader, committee_model& model) {
    record_cache& cache = reader.cache;
    const int32_t count = model.element_count - 1;
    if (cache.valid && cache.replayed < cache.codes.size()) {
        const float* values = &cache.values[cache.replayed * size_t(count)];
        std::copy(values, values + count, model.pattern.begin());
        take_label(reader, model, cache.codes[cache.replayed++]);
        return true;
    }
    if (cache.valid && cache.complete) return false;
    // Past what earlier passes parsed: on from where the text was left.
    int16_t code;
    if (!read_elements(reader, model) || !scan_integer(reader.scanner, &code)) {
        cache.complete = true;
        return false;
    }
    take_label(reader, model, code);
    if (cache.valid) store_record(cache, model.pattern.data(), count, code);
    return true;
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
