/*
 * Reads a pattern file in passes, each begun by read_header and continued by next_training_record
 * until it returns false. Records come from the cache while it has some left to take, then from
 * the text, where the scanner still stands after the last record parsed. Parsed records are stored
 * as they come, so a later pass can replay them. The cache counts for the file only while its
 * stamp matches.
 */
#include "pattern_reader.h"

#include <algorithm>
#include <new>

namespace {

// A training record: image, then category code.
bool parse_record(pattern_reader& reader, pattern_record& record) {
    return read_elements(reader, record) && scan_integer(reader.scanner, &record.code);
}

// Parses up to cache.read_ahead records into the cache without taking them, so that a first
// pass has the records after the current one as later passes do. Only when they surely fit: a
// record parsed ahead would be lost with a cache dropped for its budget.
void read_ahead(pattern_reader& reader, pattern_record& parsed) {
    record_cache& cache = reader.cache;
    const size_t n = cache.read_ahead, count = size_t(parsed.element_count);
    const uint64_t after =
        cached_bytes(cache) + uint64_t(n) * (uint64_t(count) * sizeof(float) + sizeof(int16_t));
    // With 7 elements and n = 2, the records ahead add 2 * (7 * 4 + 2) = 60 bytes to what is
    // cached.
    if (after > cache.budget_bytes) return;
    auto room = [](auto& v, size_t more) {
        if (v.capacity() < v.size() + more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
    };
    // All room is reserved before any text is consumed, so when memory runs out no record is lost
    // and the caller parses the next one itself.
    try {
        room(cache.values, n * count);
        room(cache.codes, n);
        room(cache.norms, n);
    } catch (const std::bad_alloc&) {
        return;
    }
    const size_t taken = cache.replayed;
    for (size_t i = 0; i < n; ++i) {
        if (!parse_record(reader, parsed)) {
            cache.complete = true;
            break;
        }
        store_record(cache, parsed.image.data(), int32_t(count), parsed.code);
    }
    // The records parsed here are still to be taken, so the pass goes on from where it was.
    cache.replayed = taken;
}

}  // namespace

void attach_reader(pattern_reader& reader, FILE* file, std::string name) {
    attach_scanner(reader.scanner, file, std::move(name));
    reader.pattern_count = 0;
    clear_cache(reader.cache);
}

void limit_cache(pattern_reader& reader, uint64_t bytes) {
    reader.cache.budget_bytes = bytes;
}

void size_record(pattern_record& record, int32_t element_count) {
    constexpr size_t first_room = 1 << 16;
    record.element_count = element_count;
    record.image.assign(std::min(size_t(element_count), first_room), 0.0f);
}

bool read_header(pattern_reader& reader, pattern_header& header) {
    record_cache& cache = reader.cache;
    reader.pattern_count = 0;
    cache.replayed = 0;
    file_stamp now = stamp_of(reader.scanner.file);
    int16_t* fields[] = {&header.committee_count, &header.row_count, &header.column_count};
    // The scanner is not rewound here: it must stay behind the last cached record, where parsing
    // resumes once the cache is used up.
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
    // The cache becomes valid only after a whole header, with the stamp taken before the text was
    // read, so a change made meanwhile shows at the next header read.
    if (cache.enabled && now.size >= 0) {
        cache.valid = true;
        cache.stamp = now;
        for (int f = 0; f < 3; ++f) cache.header[f] = *fields[f];
    }
    return true;
}

bool read_elements(pattern_reader& reader, pattern_record& record) {
    const size_t count = size_t(record.element_count);
    // Written as k + 1 < count so that a count of 0 cannot wrap. For 90001 elements the image
    // starts at 65536 values and grows once, to 90001; the last element is left 0.
    for (size_t k = 0; k + 1 < count; ++k) {
        // Room for the values as they come, at most twice what was read.
        if (k == record.image.size()) record.image.resize(std::min(count, 2 * k));
        if (!scan_real(reader.scanner, &record.image[k])) return false;
    }
    if (record.image.size() < count) record.image.resize(count);
    return true;
}

bool next_training_record(pattern_reader& reader, pattern_record& parsed, training_record* record) {
    record_cache& cache = reader.cache;
    // Reading ahead waits until the pass has used up the cache, so records are parsed in file
    // order and none twice.
    if (cache.valid && !cache.complete && cache.read_ahead > 0 &&
        cache.replayed == cache.codes.size())
        read_ahead(reader, parsed);
    if (cache.valid && cache.replayed < cache.codes.size()) {
        const size_t r = taken_record(cache, cache.replayed++);
        record->image = cached_values(cache, r);
        record->norm = &cache.norms[r];
        record->code = cache.codes[r];
        record->taken = cache.replayed;
        ++reader.pattern_count;
        return true;
    }
    if (cache.valid && cache.complete) return false;
    // Past what earlier passes parsed: on from where the text was left.
    if (!parse_record(reader, parsed)) {
        cache.complete = true;
        return false;
    }
    ++reader.pattern_count;
    record->image = parsed.image.data();
    record->norm = nullptr;
    record->code = parsed.code;
    // A record that is not stored keeps a null norm, and its image is then only in `parsed`.
    if (cache.valid &&
        store_record(cache, parsed.image.data(), int32_t(parsed.image.size()), parsed.code))
        record->norm = &cache.norms.back();
    record->taken = cache.replayed;
    return true;
}

bool read_training_record(pattern_reader& reader, pattern_record& record) {
    training_record taken;
    if (!next_training_record(reader, record, &taken)) return false;
    // A record just parsed already lies in `record`, which was passed as the place to parse into;
    // only a cached image needs copying.
    if (taken.image != record.image.data())
        std::copy(taken.image, taken.image + record.image.size(), record.image.begin());
    record.code = taken.code;
    return true;
}

bool cache_every_record(pattern_reader& reader, pattern_record& parsed) {
    // An order left from an earlier pass is dropped first, as it need not fit the records now
    // being gathered.
    reader.cache.order.clear();
    training_record taken;
    while (next_training_record(reader, parsed, &taken)) {
    }
    // Reaching the end is not enough: the cache must also still be valid, or the records were only
    // streamed past.
    return reader.cache.valid && reader.cache.complete;
}
