#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "category_code.h"
#include "readable_file.h"
#include "record_cache.h"
#include "text_scanner.h"

/// The one open pattern file being read: the training file, later the remembering file.
struct pattern_reader {
    text_scanner scanner;
    int64_t pattern_count = 0;  ///< training records read since the last header read
    record_cache cache;         ///< the training records of the earlier passes
};

/// The three counts of a training file's header.
struct pattern_header {
    int16_t committee_count = 0;  ///< bits of a category code
    int16_t row_count = 0;
    int16_t column_count = 0;
    bool operator==(const pattern_header&) const = default;
};

/// Values of one image of `header` and the 0 after them: rows * columns + 1, never wrapped.
inline int32_t element_count(const pattern_header& header) {
    return int32_t{header.row_count} * header.column_count + 1;
}

/// A record the caller owns, which the reader fills.
struct pattern_record {
    std::vector<float> image;   ///< (element_count,) the values, then a 0 never written; until
                                ///< a first whole record is read, maybe fewer
    int32_t element_count = 0;  ///< what `image` holds once a record is read
    int16_t code = 0;           ///< the category code of a training record
};

/// Makes `record` hold images of `element_count` values (the last the 0), all 0. The room
/// grows as values are read, so a header asking for more than the file holds costs nothing.
void size_record(pattern_record& record, int32_t element_count);

/// One training record as the reader hands it out. Its image stays where the reader keeps it
/// (the cache or the caller's record), unchanged until the file is read again from its start.
struct training_record {
    const float* image = nullptr;  ///< (element_count,) the values, then the 0 after them
    float* norm = nullptr;         ///< where image . image is kept once worked out (NaN until
                                   ///< then); null when the reader keeps no record
    int16_t code = 0;              ///< its category code
    size_t taken = 0;              ///< records the pass had taken from the cache with this one
};

/// Starts reading `file` (named `name` in messages), which stays open and owned by the
/// caller; nothing is cached yet.
void attach_reader(pattern_reader& reader, FILE* file, std::string name = {});

/// Lets the reader keep the records of a training file up to `bytes` (beyond, every pass reads
/// the text again).
void limit_cache(pattern_reader& reader, uint64_t bytes);

/// Back to the start of the file, pattern_count 0, then "hdr" and the three counts into
/// `header`; a field that cannot be read keeps its value. True when all were read. While the
/// file is unchanged since the cache was filled, the cached header stands for the text.
bool read_header(pattern_reader& reader, pattern_header& header);

/// Reads the image of a record into `record`; false at the first value that cannot be read.
bool read_elements(pattern_reader& reader, pattern_record& record);

/// The next training record, image then category code, counted. Taken from the cache when an
/// earlier pass parsed it, else parsed into `parsed` (and cached); with cache.read_ahead set, up
/// to that many records are parsed into the cache first while they surely fit, and the first of
/// them is taken. False when no whole record is left.
bool next_training_record(pattern_reader& reader, pattern_record& parsed, training_record* record);

/// The same, with the image copied into `record`.
bool read_training_record(pattern_reader& reader, pattern_record& record);

/// Parses the rest of the training file into the cache, so that a pass may take the records in
/// any order (cache.order); false when the cache cannot hold them all. The records are
/// counted as taken: read the header again before a pass.
bool cache_every_record(pattern_reader& reader, pattern_record& parsed);
