#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Floats as text, the same in every build and whatever the locale: the console's C++
// library and the page's (which has no std::to_chars or std::from_chars for floats) give
// the same bytes, since both rest on the C library's correctly rounded printf and strtof.

/// Room for any text format_float writes.
constexpr size_t float_text_max = 32;

/// The shortest text that reads back as exactly `value`, fixed or scientific notation,
/// whichever is shorter (fixed on a tie; a whole number in fixed notation is its exact
/// value): "0.5", "1e-04", "123456792", "3.4028235e+38", "-0", "inf", "nan".
/// Writes into `text` (float_text_max bytes), no terminator; returns the length.
size_t format_float(float value, char* text);

std::string float_text(float value);

/// The nearest float to a decimal numeral (optional sign, digits, point, exponent), read
/// in the C locale; HUGE_VALF beyond the float range, 0 below it.
float decimal_to_float(std::string_view numeral);

enum class float_reading { ok, not_a_number, out_of_range, not_finite };

/// A whole token as a float: an optional '-', then a decimal numeral (digits with an
/// optional point and fraction, an optional exponent), or inf, infinity, nan or nan(...)
/// in any case. A numeral whose nearest float is infinite, or 0 from nonzero digits, is
/// out_of_range; inf and nan are not_finite; anything else is not_a_number.
float_reading read_float_token(std::string_view token, float* value);

/// The shortest "%.*g" text of `value` that reads back as exactly `value`, with a point
/// whatever the locale: the same bytes from the console's and the page's C library.
std::string double_text(double value);

/// A whole token as a finite double: an optional '-', then a decimal numeral (digits with
/// an optional point and fraction, an optional exponent), read in the C locale.
bool read_double_token(std::string_view token, double* value);
