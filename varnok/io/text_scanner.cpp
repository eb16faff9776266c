#include "text_scanner.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "numbers.h"

#ifdef __EMSCRIPTEN__
// The page inflates a .gz file before the program reads it.
struct gzip_stream {};
#else
struct gzip_stream {
    z_stream z{};
    std::vector<unsigned char> packed = std::vector<unsigned char>(1 << 16);
    bool ended = false;  ///< the last member ended and no byte follows it
    ~gzip_stream() { inflateEnd(&z); }
};
#endif

namespace {

constexpr size_t buffer_size = 1 << 16;

#ifndef __EMSCRIPTEN__
// The next compressed bytes of the file for inflate; false at its end.
bool refill_packed(text_scanner& s, gzip_stream& g) {
    g.z.next_in = g.packed.data();
    g.z.avail_in = uInt(std::fread(g.packed.data(), 1, g.packed.size(), s.file));
    return g.z.avail_in != 0;
}
#endif

// Up to `room` bytes of the file's text at `to`; 0 at its end. Compressed bytes are inflated,
// member after member; damaged or cut data ends the text there.
size_t read_text(text_scanner& s, char* to, size_t room) {
#ifdef __EMSCRIPTEN__
    return std::fread(to, 1, room, s.file);
#else
    if (!s.gzip) return std::fread(to, 1, room, s.file);
    gzip_stream& g = *s.gzip;
    const uInt asked = uInt(std::min<size_t>(room, 1u << 30));
    g.z.next_out = reinterpret_cast<Bytef*>(to);
    g.z.avail_out = asked;
    while (g.z.avail_out == asked && !g.ended) {
        if (g.z.avail_in == 0 && !refill_packed(s, g)) {
            s.damaged = true;  // the file ended inside a member
            break;
        }
        int result = inflate(&g.z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Another member may follow, as gzip writes a concatenation.
            if (g.z.avail_in == 0 && !refill_packed(s, g))
                g.ended = true;
            else
                inflateReset(&g.z);
        } else if (result != Z_OK) {
            s.damaged = true;
            break;
        }
    }
    return size_t(reinterpret_cast<char*>(g.z.next_out) - to);
#endif
}

// Line ends in `length` bytes from `text`. Every byte read is counted once, so this runs in
// byte-wide vector lanes: blocks of 255 keep a byte's count from wrapping.
int64_t count_line_ends(const char* text, size_t length) {
    int64_t lines = 0;
    while (length > 0) {
        const size_t block = std::min<size_t>(length, 255);
        unsigned char found = 0;
        for (size_t k = 0; k < block; ++k) found += text[k] == '\n';
        lines += found;
        text += block;
        length -= block;
    }
    return lines;
}

// From where the file stands: its first two bytes decide whether it is read as gzip.
void start_reading(text_scanner& s) {
    s.position = s.end = 0;
    s.lines_before = 0;
    s.exhausted = s.damaged = false;
    s.gzip.reset();
    unsigned char magic[2];
    size_t got = std::fread(magic, 1, 2, s.file);
#ifndef __EMSCRIPTEN__
    if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
        auto g = std::make_shared<gzip_stream>();
        if (inflateInit2(&g->z, 16 + MAX_WBITS) == Z_OK) {
            g->packed[0] = magic[0], g->packed[1] = magic[1];
            g->z.next_in = g->packed.data();
            g->z.avail_in = 2;
            s.gzip = std::move(g);
            return;
        }
    }
#endif
    // Plain text: the bytes read belong to it.
    std::memcpy(s.buffer.data(), magic, got);
    s.end = got;
    if (got < 2) s.exhausted = true;
}

// Makes at least `count` unread bytes available unless the file ends first.
void fill(text_scanner& s, size_t count) {
    if (s.end - s.position >= count || s.exhausted) return;
    s.lines_before += count_line_ends(s.buffer.data(), s.position);
    std::memmove(s.buffer.data(), s.buffer.data() + s.position, s.end - s.position);
    s.end -= s.position;
    s.position = 0;
    if (s.buffer.size() < count) s.buffer.resize(std::max(count, 2 * s.buffer.size()));
    while (s.end < count && !s.exhausted) {
        size_t got = read_text(s, s.buffer.data() + s.end, s.buffer.size() - s.end);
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
// or the file has ended; one longer than longest_numeral is refused, so the buffer never grows.
template <typename Grammar>
std::string_view take_numeral(text_scanner& s, Grammar length_of) {
    if (!skip_space(s)) return {};
    size_t want = 128;
    for (;;) {
        fill(s, want);
        std::string_view rest(s.buffer.data() + s.position, s.end - s.position);
        size_t length = length_of(rest);
        if (length > longest_numeral) throw overlong_numeral(s.name, scanner_line(s));
        if (length + 3 <= rest.size() || s.exhausted) {
            s.position += length;
            return rest.substr(0, length);
        }
        want = std::min(2 * rest.size(), longest_numeral + 4);
    }
}

}  // namespace

overlong_numeral::overlong_numeral(const std::string& file, int64_t line)
    : std::runtime_error("a numeral of more than " + std::to_string(longest_numeral) +
                         " characters"),
      file(file),
      line(line) {}

void attach_scanner(text_scanner& scanner, FILE* file, std::string name) {
    scanner.file = file;
    scanner.name = std::move(name);
    scanner.buffer.resize(buffer_size);
    start_reading(scanner);
}

int64_t scanner_line(const text_scanner& scanner) {
    const char* start = scanner.buffer.data();
    return scanner.lines_before + count_line_ends(start, scanner.position) + 1;
}

void rewind_scanner(text_scanner& scanner) {
    std::clearerr(scanner.file);
    std::rewind(scanner.file);
    start_reading(scanner);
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
    // Most values of a data set are short whole numbers (pixels of 256 levels): read at once,
    // as exact a float as the general way gives, when the byte after them ends the numeral.
    fill(scanner, 64);
    const char *at = scanner.buffer.data() + scanner.position,
               *end = scanner.buffer.data() + scanner.end;
    while (at < end && is_space(*at)) ++at;
    scanner.position = size_t(at - scanner.buffer.data());
    if (end - at >= 16) {
        constexpr int most_digits = 7;  // below 2^24: every one a float exactly
        uint32_t whole = 0;
        const char* digit = at;
        for (; digit < at + most_digits + 1 && is_digit(*digit); ++digit)
            whole = whole * 10 + uint32_t(*digit - '0');
        const char after = *digit;
        if (digit > at && digit <= at + most_digits && after != '.' && after != 'e' &&
            after != 'E' && !is_digit(after)) {
            scanner.position += size_t(digit - at);
            *value = float(whole);
            return true;
        }
    }
    std::string_view numeral = take_numeral(scanner, real_numeral_length);
    return !numeral.empty() && numeral_to_float(numeral, value);
}

size_t take_text(text_scanner& scanner, char* to, size_t room) {
    // What the buffer holds first, then straight from the file.
    const size_t held = std::min(room, scanner.end - scanner.position);
    if (held > 0) {
        std::memcpy(to, scanner.buffer.data() + scanner.position, held);
        scanner.position += held;
        return held;
    }
    if (scanner.exhausted) return 0;
    scanner.lines_before += count_line_ends(scanner.buffer.data(), scanner.position);
    scanner.position = scanner.end = 0;
    const size_t got = read_text(scanner, to, room);
    if (got == 0) scanner.exhausted = true;
    scanner.lines_before += count_line_ends(to, got);
    return got;
}
