#pragma once

#include <cstddef>
#include <string_view>

// The grammar of the numerals varnok reads, apart from their values, so that the text of
// floats and the numbers read both rest on it.

/// True for the white space that separates items: blank, tab, line breaks, form feed.
inline bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

/// 1 when `text` starts with a sign, else 0.
inline size_t sign_length(std::string_view text) {
    return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

/// Length of the integer numeral at the start of `text`, 0 when there is none.
size_t integer_numeral_length(std::string_view text);

/// Length of the plain decimal real numeral at the start of `text`, 0 when there is none.
size_t real_numeral_length(std::string_view text);
