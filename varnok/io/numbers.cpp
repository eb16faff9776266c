/*
 * Turns numeral text into values, leaving it to the length functions of numerals.h to say how far
 * a numeral goes. The reads_as functions need that length to cover the whole token, while the
 * leading functions convert just the measured start. parse_count stands apart, checking digits and
 * range in one scan.
 */
#include "numbers.h"

#include <cmath>

#include "float_text.h"

namespace {

std::string_view skip_space(const char* text) {
    while (is_space(*text)) ++text;
    return text;
}

}  // namespace

int16_t to_int16(uint32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

int16_t integer_value(std::string_view numeral) {
    size_t i = sign_length(numeral);
    uint32_t low_bits = 0;
    // Masking after each digit loses nothing, since carries only move upwards: "65538" ends as 2.
    // The numeral must not be empty.
    for (; i < numeral.size(); ++i)
        low_bits = (low_bits * 10 + static_cast<uint32_t>(numeral[i] - '0')) & 0xFFFFu;
    return to_int16(numeral[0] == '-' ? 0u - low_bits : low_bits);
}

bool numeral_to_float(std::string_view numeral, float* value) {
    if (numeral.empty()) return false;
    // Underflow reads as the nearest tiny value or 0; overflow is no number.
    float v = decimal_to_float(numeral);
    if (std::isinf(v)) return false;
    *value = v;
    return true;
}

bool reads_as_real(std::string_view token, float* value) {
    return !token.empty() && real_numeral_length(token) == token.size() &&
           numeral_to_float(token, value);
}

bool reads_as_integer(std::string_view token, int16_t* value) {
    if (token.empty() || integer_numeral_length(token) != token.size()) return false;
    *value = integer_value(token);
    return true;
}

int16_t leading_integer(const char* text) {
    std::string_view rest = skip_space(text);
    size_t length = integer_numeral_length(rest);
    return length ? integer_value(rest.substr(0, length)) : 0;
}

float leading_real(const char* text) {
    std::string_view rest = skip_space(text);
    float value = 0;
    if (!numeral_to_float(rest.substr(0, real_numeral_length(rest)), &value)) return 0;
    return value;
}

bool parse_count(const char* text, int64_t low, int64_t high, int64_t* value) {
    if (!is_digit(*text)) return false;
    int64_t v = 0;
    for (; is_digit(*text); ++text) {
        // The test comes before the multiplication, so v cannot overflow. With high 25 and v 2,
        // digit 5 passes (2 <= 20 / 10) and 7 is refused (2 > 18 / 10).
        int digit = *text - '0';
        // high - digit below 0 would divide towards 0 and let a digit above high through.
        if (digit > high || v > (high - digit) / 10) return false;
        v = v * 10 + digit;
    }
    if (*text != '\0' || v < low) return false;
    *value = v;
    return true;
}
