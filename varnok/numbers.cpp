/*
 * Turns decimal text into 16-bit integers and floats. Integers are gathered digit by digit modulo
 * 65536 and take their sign at the end. Reals go in two steps: one function measures how much of
 * the text is a numeral, another converts just that stretch, so what follows it stays out of the
 * conversion.
 */
#include "numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

int16_t to_int16(uint32_t value) {
    // From 32768 up the result is the low 16 bits less 65536: 40000 becomes -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

bool numeral_to_float(std::string_view numeral, float* value) {
    const char* first = numeral.data();
    // from_chars takes no "+"; the sign does not change the rounding.
    bool negative = false;
    if (!numeral.empty() && (numeral[0] == '+' || numeral[0] == '-')) {
        negative = numeral[0] == '-';
        ++first;
    }
    float v = 0;
    auto [ptr, ec] =
        std::from_chars(first, numeral.data() + numeral.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as the nearest tiny value or 0; overflow is no number.
        std::string copy(first, numeral.data() + numeral.size());
        errno = 0;
        // from_chars leaves v untouched when out of range, so the value comes from strtof, which
        // needs a terminated string that a view does not promise.
        v = std::strtof(copy.c_str(), nullptr);
        if (std::isinf(v)) return false;
    } else if (ec != std::errc()) {
        return false;
    }
    *value = negative ? -v : v;
    return true;
}

size_t real_numeral_length(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent counts only when a digit follows: "1e5x" gives 3, but "1e+" gives 1.
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

int16_t leading_integer(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint32_t low_bits = 0;
    // Dropping high bits at each step does not change the low 16: 70000 ends as 4464, -70000 as
    // -4464.
    for (; is_digit(*text); ++text) low_bits = append_digit(low_bits, *text - '0');
    return to_int16(negative ? 0u - low_bits : low_bits);
}

float leading_real(const char* text) {
    while (is_space(*text)) ++text;
    std::string_view rest(text);
    float value = 0;
    // Without a numeral the view is empty and fails to convert, which gives 0, as does an overflow
    // such as 1e99.
    if (!numeral_to_float(rest.substr(0, real_numeral_length(rest)), &value)) return 0;
    return value;
}
