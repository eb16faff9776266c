/*
 * Measures numerals by walking an index over sign, digits, point and exponent, without working out
 * a value.
 */
#include "numerals.h"

namespace {

size_t digits_from(std::string_view text, size_t i) {
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
}

}  // namespace

size_t integer_numeral_length(std::string_view text) {
    size_t start = sign_length(text), end = digits_from(text, start);
    return end > start ? end : 0;
}

size_t real_numeral_length(std::string_view text) {
    size_t start = sign_length(text), i = digits_from(text, start);
    size_t digits = i - start;
    if (i < text.size() && text[i] == '.') {
        size_t end = digits_from(text, i + 1);
        digits += end - i - 1;
        i = end;
    }
    if (digits == 0) return 0;
    // The exponent is taken whole or not at all: "1.5e+" measures 3, leaving "e+" as the start of
    // the next item.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1 + sign_length(text.substr(i + 1)), end = digits_from(text, j);
        if (end > j) i = end;
    }
    return i;
}
