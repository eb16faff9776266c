/*
 * Packs a list of bits into a 16-bit code and writes it as text after a label, in a buffer that
 * print_code sizes beforehand.
 */
#include "category_code.h"

#include <charconv>
#include <cstring>
#include <string>

int16_t category_code(const std::vector<int16_t>& bits) {
    uint16_t code = 0, place = 1;
    for (int16_t bit : bits) {
        if (bit != 0) code = static_cast<uint16_t>(code + place);
        // The sixteenth doubling wraps 32768 * 2 to 0, so bits from 16 on add nothing.
        place = static_cast<uint16_t>(place * 2);
    }
    return static_cast<int16_t>(code);
}

char* put_code(char* at, const char* label, int16_t code) {
    size_t length = std::strlen(label);
    *at++ = '\t';
    std::memcpy(at, label, length);
    at += length;
    *at++ = ' ';
    return std::to_chars(at, at + 6, code).ptr;
}

void print_code(FILE* out, const char* label, const std::vector<int16_t>& bits) {
    std::string text(code_text_room(std::strlen(label)), '\0');
    char* end = put_code(text.data(), label, category_code(bits));
    std::fwrite(text.data(), 1, size_t(end - text.data()), out);
}
