#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numerals.h"

// The one grammar of the numbers varnok reads, from files and from the command line alike.
// A number is taken from the start of the text as far as the grammar goes; what follows is
// the next item. Integers: an optional sign and decimal digits, cut to 16 bits as a whole.
// Reals: an optional sign, digits with an optional fraction (at least one digit in all) and
// an optional exponent that counts only with digits; no hexadecimal, NaN or infinity.

/// Cuts a whole number to 16 bits, wrapping as a 16-bit integer does.
int16_t to_int16(uint32_t value);

/// Value of an integer numeral (as integer_numeral_length measures it), wrapped to 16 bits.
int16_t integer_value(std::string_view numeral);

/// Plain decimal numeral (sign, digits, fraction, exponent) to the nearest float;
/// false when its magnitude lies beyond the float range.
bool numeral_to_float(std::string_view numeral, float* value);

/// True when the whole of `token` is one image value as the pattern reader accepts it (a
/// real numeral within the float range), with its value in `value`.
bool reads_as_real(std::string_view token, float* value);

/// True when the whole of `token` is one integer (a header count or a category code) as the
/// pattern reader accepts it, with its 16-bit value in `value`.
bool reads_as_integer(std::string_view token, int16_t* value);

/// Leading integer of `text`: white space skipped, optional sign, digits; 0 without digits.
int16_t leading_integer(const char* text);

/// Leading real number of `text`, plain decimal notation; 0 without one.
float leading_real(const char* text);

/// Reads the whole of `text` as a plain decimal whole number (digits only) from `low` to
/// `high` (0 <= low <= high), for the counts that options and the model file give.
bool parse_count(const char* text, int64_t low, int64_t high, int64_t* value);
