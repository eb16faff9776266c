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

/// One training record as the reader hands it out. Its image stays where the reader keeps it
/// (the cache or the model's pattern), unchanged until the file is read again from its start.
struct training_record {
    const float* image = nullptr;  ///< (element_count,) the values, then the 0 after them
    float* norm = nullptr;         ///< where image . image is kept once worked out (NaN until
                                   ///< then); null when the reader keeps no record
};

/// Starts reading `file`, which stays open and owned by the caller; nothing is cached yet.
void attach_reader(pattern_reader& reader, FILE* file);

/// Lets the reader keep the records of a training file up to `bytes` (beyond, every pass reads
/// the text again).
void limit_cache(pattern_reader& reader, uint64_t bytes);

/// Back to the start of the file, pattern_count 0, then "hdr" and the three counts into the
/// model; a field that cannot be read keeps its value. True when all were read. While the
/// file is unchanged since the cache was filled, the cached header stands for the text.
bool read_header(pattern_reader& reader, committee_model& model);

/// Reads the image of a record into the pattern; false at the first value that cannot be read.
bool read_elements(pattern_reader& reader, committee_model& model);

/// The next training record, image then category code: the code fills the desired bits and
/// the record is counted. Taken from the cache when an earlier pass parsed it, else parsed
/// into the model's pattern (and cached); with cache.read_ahead set, up to that many records
/// are parsed into the cache first while they surely fit, and the first of them is taken. False
/// when no whole record is left.
bool next_training_record(pattern_reader& reader, committee_model& model, training_record* record);

/// The same, with the image copied into the model's pattern.
bool read_training_record(pattern_reader& reader, committee_model& model);

/// The image that the `ahead`-th next call of next_training_record will hand out, when the
/// reader already holds it; null otherwise.
const float* image_ahead(const pattern_reader& reader, size_t ahead);

/// Desired bit i of `code`: the code shifted right arithmetically, so bits past 15 repeat
/// the sign.
inline int16_t code_bit(int16_t code, int i) {
    return (code >> (i < 15 ? i : 15)) & 1;
}

/// Opens a pattern file for reading as text; null when it cannot be opened or is a directory.
FILE* open_pattern_file(const std::string& name);
