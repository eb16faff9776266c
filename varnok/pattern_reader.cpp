/*
 * Reads the records of a pattern text file and keeps the parsed ones, so that later passes replay
 * them instead of scanning the text again. A reader is attached to a file first, and read_header
 * then starts each pass. Records come from the cache while its replay position lies before its
 * end, and from the text after that. The scanner's place in the text and the cache must stay in
 * step: the text goes on where the last stored record ended.
 */
#include "pattern_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

namespace {

void take_label(pattern_reader& reader, committee_model& model, int16_t code) {
    // Bit 0 is the lowest: code 5 gives 1, 0, 1 and then zeros, while code -1 gives 1 for every
    // committee.
    for (int i = 0; i < model.committee_count; ++i) model.desired_bits[i] = code_bit(code, i);
    ++reader.pattern_count;
}

// Parses up to cache.read_ahead records into the cache without taking them, so that a first
// pass has the records after the current one as later passes do. Only when they surely fit: a
// record parsed ahead would be lost with a cache dropped for its budget.
void read_ahead(pattern_reader& reader, committee_model& model) {
    record_cache& cache = reader.cache;
    const size_t n = cache.read_ahead, count = size_t(model.element_count);
    // The size in bytes of values and codes if all n records were added; the norms are not
    // counted.
    uint64_t after = (cache.values.size() + n * count) * sizeof(float) +
                     (cache.codes.size() + n) * sizeof(int16_t);
    if (after > cache.budget_bytes) return;
    auto room = [](auto& v, size_t more) {
        // Growing to at least twice the capacity keeps repeated calls from moving the whole cache
        // each time.
        if (v.capacity() < v.size() + more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
    };
    try {
        room(cache.values, n * count);
        room(cache.codes, n);
        room(cache.norms, n);
    } catch (const std::bad_alloc&) {
        // The scanner has not moved yet, so the caller can still parse the next record straight
        // from the text.
        return;
    }
    // Put back after the loop, so that the records stored here still count as not handed out.
    const size_t taken = cache.replayed;
    for (size_t i = 0; i < n; ++i) {
        int16_t code;
        if (!read_elements(reader, model) || !scan_integer(reader.scanner, &code)) {
            // A record cut short is not stored, and the mark keeps later calls from scanning past
            // this point.
            cache.complete = true;
            break;
        }
        store_record(cache, model.pattern.data(), model.element_count, code);
    }
    cache.replayed = taken;
}

}  // namespace

void attach_reader(pattern_reader& reader, FILE* file) {
    attach_scanner(reader.scanner, file);
    reader.pattern_count = 0;
    clear_cache(reader.cache);
}

void limit_cache(pattern_reader& reader, uint64_t bytes) {
    reader.cache.budget_bytes = bytes;
}

bool read_header(pattern_reader& reader, committee_model& model) {
    record_cache& cache = reader.cache;
    reader.pattern_count = 0;
    cache.replayed = 0;
    file_stamp now = stamp_of(reader.scanner.file);
    int16_t* fields[] = {&model.committee_count, &model.row_count, &model.column_count};
    // The scanner is not rewound here: it stays behind the last parsed record, where
    // next_training_record goes on once the cached ones are used up.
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
        // Set only after all three counts were read, so a broken header is not replayed. Otherwise
        // each pass scans the text.
        cache.valid = true;
        cache.stamp = now;
        for (int f = 0; f < 3; ++f) cache.header[f] = *fields[f];
    }
    return true;
}

bool read_elements(pattern_reader& reader, committee_model& model) {
    // The last element is left alone, as it has no value in the file: with an element_count of
    // 785, 784 values are read. Those read before a failure stay in the pattern.
    for (int32_t k = 0; k + 1 < model.element_count; ++k) {
        if (!scan_real(reader.scanner, &model.pattern[k])) return false;
    }
    return true;
}

bool next_training_record(pattern_reader& reader, committee_model& model, training_record* record) {
    record_cache& cache = reader.cache;
    if (cache.valid && !cache.complete && cache.read_ahead > 0 &&
        cache.replayed == cache.codes.size())
        read_ahead(reader, model);
    if (cache.valid && cache.replayed < cache.codes.size()) {
        record->image = cached_values(cache, cache.replayed);
        record->norm = &cache.norms[cache.replayed];
        // The position moves on last, because the image and the norm above are looked up by it.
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
    record->image = model.pattern.data();
    // Stays null unless the record is stored; the image is the model's pattern in both cases.
    record->norm = nullptr;
    if (cache.valid && store_record(cache, model.pattern.data(), model.element_count, code))
        record->norm = &cache.norms.back();
    return true;
}

bool read_training_record(pattern_reader& reader, committee_model& model) {
    training_record record;
    if (!next_training_record(reader, model, &record)) return false;
    // A record just parsed already lies in the pattern, and std::copy must not be given a target
    // inside its own source.
    if (record.image != model.pattern.data())
        std::copy(record.image, record.image + model.element_count, model.pattern.begin());
    return true;
}

const float* image_ahead(const pattern_reader& reader, size_t ahead) {
    const record_cache& c = reader.cache;
    // With ahead 0 this is the record that the next call takes.
    return c.valid ? cached_values(c, c.replayed + ahead) : nullptr;
}

FILE* open_pattern_file(const std::string& name) {
    FILE* file = std::fopen(name.c_str(), "r");
    struct stat info;
    // On some systems fopen succeeds on a directory and only reading fails, so the kind is checked
    // here and the file closed again.
    if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
