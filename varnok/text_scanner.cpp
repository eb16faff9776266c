/*
 * Reads literals, integers and reals from a file through a buffer that the scanner owns. Each scan
 * looks ahead with peek, which calls fill when too few bytes are left, and moves `position` past
 * what it accepts. The unread bytes are those from `position` to `end`, and `exhausted` records
 * that the file has no more to give.
 */
#include "text_scanner.h"

#include <cstring>

#include "numbers.h"

namespace {

constexpr size_t buffer_size = 1 << 16;

// Makes at least `count` unread bytes available unless the file ends first.
void fill(text_scanner& s, size_t count) {
    if (s.end - s.position >= count || s.exhausted) return;
    // Unread bytes move to the front to make room; the ranges may overlap, hence memmove.
    std::memmove(s.buffer.data(), s.buffer.data() + s.position, s.end - s.position);
    s.end -= s.position;
    s.position = 0;
    while (s.end < count && !s.exhausted) {
        size_t got = std::fread(s.buffer.data() + s.end, 1, s.buffer.size() - s.end, s.file);
        if (got == 0) s.exhausted = true;
        s.end += got;
    }
}

// The byte `ahead` places after the current one, or -1 past the end of the file.
int peek(text_scanner& s, size_t ahead = 0) {
    fill(s, ahead + 1);
    // The cast keeps a byte of 255 from looking like the -1 for the end.
    return s.position + ahead < s.end ? static_cast<unsigned char>(s.buffer[s.position + ahead])
                                      : -1;
}

void take(text_scanner& s, std::string& into) {
    into.push_back(s.buffer[s.position++]);
}

void take_digits(text_scanner& s, std::string& into) {
    while (is_digit(peek(s))) take(s, into);
}

}  // namespace

void attach_scanner(text_scanner& scanner, FILE* file) {
    scanner.file = file;
    scanner.buffer.resize(buffer_size);
    scanner.position = scanner.end = 0;
    scanner.exhausted = false;
}

void rewind_scanner(text_scanner& scanner) {
    std::clearerr(scanner.file);
    std::rewind(scanner.file);
    scanner.position = scanner.end = 0;
    // Left set, this flag would stop fill from reading the file again.
    scanner.exhausted = false;
}

bool scan_literal(text_scanner& scanner, const char* literal) {
    for (; *literal; ++literal) {
        // Bytes matched before a mismatch stay consumed.
        if (peek(scanner) != static_cast<unsigned char>(*literal)) return false;
        ++scanner.position;
    }
    return true;
}

bool skip_space(text_scanner& scanner) {
    int c;
    while (is_space(c = peek(scanner))) ++scanner.position;
    return c != -1;
}

bool scan_integer(text_scanner& scanner, int16_t* value) {
    if (!skip_space(scanner)) return false;
    bool negative = false;
    int c = peek(scanner);
    if (c == '+' || c == '-') {
        // The sign is taken only with a digit behind it, so "-x" is left whole.
        if (!is_digit(peek(scanner, 1))) return false;
        negative = c == '-';
        ++scanner.position;
    }
    if (!is_digit(peek(scanner))) return false;
    uint32_t low_bits = 0;
    while (is_digit(c = peek(scanner))) {
        low_bits = append_digit(low_bits, c - '0');
        ++scanner.position;
    }
    *value = to_int16(negative ? 0u - low_bits : low_bits);
    return true;
}

bool scan_real(text_scanner& scanner, float* value) {
    if (!skip_space(scanner)) return false;
    // Most numerals lie whole in the buffer, with room to see where they end.
    fill(scanner, 128);
    std::string_view rest(scanner.buffer.data() + scanner.position, scanner.end - scanner.position);
    size_t length = real_numeral_length(rest);
    if (length == 0) return false;
    // Up to three bytes decide whether an exponent follows, as in "e+5". With 128 bytes in view, a
    // numeral of 125 is surely complete, while one of 126 is gathered piece by piece below unless
    // the file has ended.
    if (length + 3 <= rest.size() || scanner.exhausted) {
        scanner.position += length;
        return numeral_to_float(rest.substr(0, length), value);
    }
    // Peeking may move the buffer's contents, so `rest` is not used from here on.
    std::string& n = scanner.numeral;
    n.clear();
    int c = peek(scanner);
    if (c == '+' || c == '-') take(scanner, n);
    take_digits(scanner, n);
    if (peek(scanner) == '.') {
        take(scanner, n);
        take_digits(scanner, n);
    }
    if (n.find_first_of("0123456789") == std::string::npos) return false;
    c = peek(scanner);
    if (c == 'e' || c == 'E') {
        int after = peek(scanner, 1);
        bool sign = after == '+' || after == '-';
        // Without a digit the "e" stays unread: "2em" gives 2 and leaves "em".
        if (is_digit(sign ? peek(scanner, 2) : after)) {
            take(scanner, n);
            if (sign) take(scanner, n);
            take_digits(scanner, n);
        }
    }
    return numeral_to_float(n, value);
}
