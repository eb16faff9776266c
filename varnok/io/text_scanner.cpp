#include "text_scanner.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "numbers.h"

namespace {

constexpr size_t buffer_size = 1 << 16;

// Makes at least `count` unread bytes available unless the file ends first.
void fill(text_scanner& s, size_t count) {
    if (s.end - s.position >= count || s.exhausted) return;
    std::memmove(s.buffer.data(), s.buffer.data() + s.position, s.end - s.position);
    s.end -= s.position;
    s.position = 0;
    if (s.buffer.size() < count) s.buffer.resize(std::max(count, 2 * s.buffer.size()));
    while (s.end < count && !s.exhausted) {
        size_t got = std::fread(s.buffer.data() + s.end, 1, s.buffer.size() - s.end, s.file);
        if (got == 0) s.exhausted = true;
        s.end += got;
    }
}

// The byte at the current place, or -1 past the end of the file.
int peek(text_scanner& s) {
    fill(s, 1);
    return s.position < s.end ? static_cast<unsigned char>(s.buffer[s.position]) : -1;
}

// The numeral that `length_of` finds after white space, taken from the text; empty when there
// is none. It is decided once three more bytes can be seen (an exponent's "e", sign and digit)
// or the file has ended; a numeral longer than the buffer grows it.
template <typename Grammar>
std::string_view take_numeral(text_scanner& s, Grammar length_of) {
    if (!skip_space(s)) return {};
    size_t want = 128;
    for (;;) {
        fill(s, want);
        std::string_view rest(s.buffer.data() + s.position, s.end - s.position);
        size_t length = length_of(rest);
        if (length + 3 <= rest.size() || s.exhausted) {
            s.position += length;
            return rest.substr(0, length);
        }
        want = 2 * rest.size();
    }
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
    scanner.exhausted = false;
}

bool scan_literal(text_scanner& scanner, const char* literal) {
    for (; *literal; ++literal) {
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
    std::string_view numeral = take_numeral(scanner, integer_numeral_length);
    if (numeral.empty()) return false;
    *value = integer_value(numeral);
    return true;
}

bool scan_real(text_scanner& scanner, float* value) {
    std::string_view numeral = take_numeral(scanner, real_numeral_length);
    return !numeral.empty() && numeral_to_float(numeral, value);
}
