#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data_settings.h"

/// The lines of a text held whole in memory.
struct text_lines {
    std::string_view text;
    size_t offset = 0;   ///< start of the next line
    int64_t number = 0;  ///< of the line last taken, from 1
};

/// The next line without its line end (LF or CR LF); false past the last line.
bool next_line(text_lines& lines, std::string_view* line);

/// A value field: a plain decimal number (sign, digits, fraction, exponent) that a 32-bit
/// float holds, as varnok reads it. False with a message otherwise.
bool parse_value(std::string_view field, float* value, std::string* error);

/// A label field: a whole number from 0 to 32767 ("3" or "3.0").
bool parse_label(std::string_view field, int32_t* label, std::string* error);

/// One CSV row of `values` values and a label at `place`; the message of a fault names the
/// field.
bool parse_csv_row(std::string_view line, int32_t values, label_place place,
                   std::vector<float>& image, int32_t* label, std::string* error);

/// One libsvm row "label index:value ...", indices from 1 to `values` and ascending; the
/// values not named are 0.
bool parse_libsvm_row(std::string_view line, int32_t values, std::vector<float>& image,
                      int32_t* label, std::string* error);
