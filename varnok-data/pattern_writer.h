#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "replacing_file.h"

/// Writes `value` as the shortest decimal that reads back as the same float ("255", "0.1",
/// "1e+20"); returns its length. `text` holds at least 32 characters.
size_t format_value(float value, char* text);

/// A file being written: a temporary file beside `name`, renamed to it when done, so a
/// failed run leaves no partial file. With no name it is standard output.
struct output_file {
    std::string name;  ///< empty: standard output
    replacing_file file;
    FILE* stream = nullptr;
};

/// Starts writing `name` (empty: standard output through `standard`).
bool open_output(const std::string& name, FILE* standard, output_file* out, std::string* error);

/// Flushes and closes the file (standard output is only flushed); false with a message when
/// anything could not be written.
bool finish_output(output_file& out, std::string* error);

/// Renames the finished temporary file to its name.
bool commit_output(output_file& out, std::string* error);

/// Renames two finished files that belong together (a training file and its held-out part,
/// images and their labels) to their names: the second's old file is removed first, so that
/// a kill at any moment leaves the old pair, the new pair or the first file without the
/// second, never a new file beside an old one. Either may be standard output.
bool commit_output_pair(output_file& first, output_file& second, std::string* error);

/// Closes and removes the temporary file; standard output is left as it stands.
void discard_output(output_file& out);

/// "hdr B R C" and its line end.
void write_pattern_header(FILE* out, int32_t committees, int64_t rows, int64_t columns);

/// `rows` lines of `columns` values separated by one blank, then the code on a line of its
/// own unless `code` is negative. Each line is formatted in `line` first.
void write_pattern_record(FILE* out, const float* values, int64_t rows, int64_t columns,
                          int32_t code, std::vector<char>& line);
