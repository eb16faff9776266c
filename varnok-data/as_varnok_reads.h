#pragma once

// What varnok's own reader takes from a pattern file, for the tests and the fuzzer that hold
// check to it: they must find the same records with the same range of values.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "pattern_check.h"
#include "pattern_reader.h"

struct varnok_read {
    int64_t records = 0;
    float low = 0, high = 0;
};

/// Reads `file` from where it stands as varnok would; false (and nothing read) when varnok
/// would refuse the file or its header or never stop (records of no values, or too large to be
/// worth it).
inline bool read_as_varnok(FILE* file, const check_options& options, varnok_read* v) try {
    pattern_reader reader;
    reader.cache.enabled = false;
    pattern_header header;
    attach_reader(reader, file);
    if (options.images_only) {
        header.row_count = int16_t(options.rows);
        header.column_count = int16_t(options.columns);
        if (options.rows < 1 || options.columns < 1) return false;
    } else if (!read_header(reader, header) || header.committee_count < 1 || header.row_count < 1 ||
               header.column_count < 1) {
        return false;
    }
    if (int64_t(header.row_count) * header.column_count > 1 << 16) return false;
    pattern_record record;
    size_record(record, element_count(header));
    while (options.images_only ? read_elements(reader, record)
                               : read_training_record(reader, record)) {
        auto [low, high] = std::minmax_element(record.image.begin(), record.image.end() - 1);
        v->low = v->records == 0 ? *low : std::min(v->low, *low);
        v->high = v->records == 0 ? *high : std::max(v->high, *high);
        ++v->records;
    }
    return true;
} catch (const overlong_numeral&) {
    return false;  // varnok refuses the whole file
}
