#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "committee.h"
#include "text_scanner.h"

/// The one open pattern file being read: the training file, later the remembering file.
struct pattern_reader {
    text_scanner scanner;
    int64_t pattern_count = 0;  ///< training records read since the last header read
};

/// Starts reading `file`, which stays open and owned by the caller.
void attach_reader(pattern_reader& reader, FILE* file);

/// Back to the start of the file, pattern_count 0, then "hdr" and the three counts into the
/// model; a field that cannot be read keeps its value. True when all were read.
bool read_header(pattern_reader& reader, committee_model& model);

/// Reads the image of a record into the pattern; false at the first value that cannot be read.
bool read_elements(pattern_reader& reader, committee_model& model);

/// Reads a category code into the desired bits and counts the record.
bool read_label(pattern_reader& reader, committee_model& model);

/// A whole training record: image, then its category code.
bool read_training_record(pattern_reader& reader, committee_model& model);

/// Desired bit i of `code`: the code shifted right arithmetically, so bits past 15 repeat
/// the sign.
inline int16_t code_bit(int16_t code, int i) { return (code >> (i < 15 ? i : 15)) & 1; }

/// Opens a pattern file for reading as text; null when it cannot be opened or is a directory.
FILE* open_pattern_file(const std::string& name);
