#pragma once

#include <cstdint>
#include <string_view>

/// Cuts a whole number to 16 bits, wrapping as a 16-bit integer does.
int16_t to_int16(uint32_t value);

/// Appends decimal digit `digit` to `low_bits`, keeping only the lowest 16 bits.
inline uint32_t append_digit(uint32_t low_bits, int digit) {
    return (low_bits * 10 + static_cast<uint32_t>(digit)) & 0xFFFFu;
}

/// Plain decimal numeral (sign, digits, fraction, exponent) to the nearest float;
/// false when its magnitude lies beyond the float range.
bool numeral_to_float(std::string_view numeral, float* value);

/// Length of the plain decimal real numeral at the start of `text`, 0 when there is none.
size_t real_numeral_length(std::string_view text);

/// Leading integer of `text`: white space skipped, optional sign, digits; 0 without digits.
int16_t leading_integer(const char* text);

/// Leading real number of `text`, plain decimal notation; 0 without one.
float leading_real(const char* text);

/// True for the white space that separates items: blank, tab, line breaks, form feed.
inline bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
