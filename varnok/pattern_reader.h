#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "committee.h"
#include "record_cache.h"
#include "text_scanner.h"

/// The one open pattern file being read: the training file, later the remembering file.
struct pattern_reader {
    text_scanner scanner;
    int64_t pattern_count = 0;  ///< training records read since the last header read
    record_cache cache;         ///< the training records of the earlier passes
};

/// Starts reading `file`, which stays open and owned by the caller; nothing is cached yet.
void attach_reader(pattern_reader& reader, FILE* file);

/// Back to the start of the file, pattern_count 0, then "hdr" and the three counts into the
/// model; a field that cannot be read keeps its value. True when all were read. While the
/// file is unchanged since the cache was filled, the cached header stands for the text.
bool read_header(pattern_reader& reader, committee_model& model);

/// Reads the image of a record into the pattern; false at the first value that cannot be read.
bool read_elements(pattern_reader& reader, committee_model& model);

/// Reads a category code into the desired bits and counts the record.
bool read_label(pattern_reader& reader, committee_model& model);

/// A whole training record: image, then its category code; taken from the cache when an
/// earlier pass parsed it, else parsed (and cached).
bool read_training_record(pattern_reader& reader, committee_model& model);

/// Values of the record that the `ahead`-th next read_training_record will replay, or null
/// when it is not cached.
inline const float* cached_record_ahead(const pattern_reader& reader, size_t ahead) {
    const record_cache& c = reader.cache;
    size_t r = c.replayed + ahead;
    return c.valid && r < c.codes.size() ? &c.values[r * c.values_per_record] : nullptr;
}

/// The cached norm of the record last read, or null when it did not come from the cache.
inline float* cached_norm(pattern_reader& reader) {
    record_cache& c = reader.cache;
    return c.valid && c.replayed > 0 && c.replayed <= c.norms.size() ? &c.norms[c.replayed - 1]
                                                                     : nullptr;
}

/// Desired bit i of `code`: the code shifted right arithmetically, so bits past 15 repeat
/// the sign.
inline int16_t code_bit(int16_t code, int i) {
    return (code >> (i < 15 ? i : 15)) & 1;
}

/// Opens a pattern file for reading as text; null when it cannot be opened or is a directory.
FILE* open_pattern_file(const std::string& name);
