#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "pattern_reader.h"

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
