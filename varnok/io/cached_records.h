#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pattern_reader.h"
#include "records_in_pieces.h"

/// What a reader holds once it has cached the training file, as the tests and the fuzzers of
/// the ways of reading it compare them.
struct cached_records {
    bool returned = false;  ///< what the way of reading said
    bool threw = false;     ///< it refused an overlong numeral
    bool valid = false, complete = false, enabled = false;
    std::vector<float> values;
    std::vector<int16_t> codes;
    size_t norms = 0;  ///< all of them NaN, else SIZE_MAX
    size_t replayed = 0;
    int32_t per_record = 0;
    int64_t counted = 0;  ///< the reader's pattern_count
    bool operator==(const cached_records&) const = default;
};

/// What `reader` holds now, with `returned` as the way of reading it said.
inline cached_records cached_records_of(const pattern_reader& reader, bool returned) {
    const record_cache& c = reader.cache;
    cached_records r;
    r.returned = returned;
    r.valid = c.valid;
    r.complete = c.complete;
    r.enabled = c.enabled;
    r.values.assign(c.values.begin(), c.values.end());
    r.codes = c.codes;
    r.norms = c.norms.size();
    for (float n : c.norms)
        if (!std::isnan(n)) r.norms = SIZE_MAX;
    r.replayed = c.replayed;
    r.per_record = c.values_per_record;
    r.counted = reader.pattern_count;
    return r;
}

/// What a reader of file `name`, its cache limited to `budget` bytes, holds once it has read
/// every record the general way (`run` null) or in `pieces` pieces of `piece_bytes` on `run`.
/// A header that training refuses before any record (a count below 1) is read no further.
inline cached_records read_cached(const char* name, uint64_t budget, int pieces,
                                  const task_runner* run, size_t piece_bytes) {
    FILE* f = std::fopen(name, "rb");
    if (!f) std::abort();
    pattern_reader reader;
    attach_reader(reader, f);
    limit_cache(reader, budget);
    bool returned = false, threw = false;
    try {
        pattern_header header;
        if (read_header(reader, header) && header.row_count > 0 && header.column_count > 0 &&
            element_count(header) <= 4096) {
            pattern_record parsed;
            size_record(parsed, element_count(header));
            returned = run ? cache_every_record_in_pieces(reader, parsed, pieces, *run, piece_bytes)
                           : cache_every_record(reader, parsed);
        }
    } catch (const overlong_numeral&) {
        threw = true;
    }
    cached_records r = cached_records_of(reader, returned);
    r.threw = threw;
    std::fclose(f);
    return r;
}
