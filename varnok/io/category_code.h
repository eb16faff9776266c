#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

/// Bit i of category code `code`: the code shifted right arithmetically, so bits past 15
/// repeat the sign.
inline int16_t code_bit(int16_t code, int i) {
    return (code >> (i < 15 ? i : 15)) & 1;
}

/// Code whose bit i is bits[i], in 16-bit arithmetic: bit 15 adds -32768, later bits nothing.
int16_t category_code(const std::vector<int16_t>& bits);

/// Room put_code needs at most: a tab, the label, a blank, a sign and five digits.
constexpr size_t code_text_room(size_t label_length) {
    return label_length + 8;
}

/// Writes "\t<label> <code>" at `at`, which has code_text_room(strlen(label)) bytes; returns
/// the end of what it wrote (no terminating 0).
char* put_code(char* at, const char* label, int16_t code);

/// Prints "\t<label> <code>" for the code of `bits`.
void print_code(FILE* out, const char* label, const std::vector<int16_t>& bits);
