#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

/// The inflating of a gzip-compressed file, zlib's state kept out of this header.
struct gzip_stream;

/// Reads the items of an open text file through a fixed buffer; a gzip-compressed file (one
/// that starts with gzip's two magic bytes) is inflated on the way, so it reads as its text.
struct text_scanner {
    FILE* file = nullptr;
    std::string name;                   ///< the file's name, for messages
    std::vector<char> buffer;           ///< sized by `attach_scanner`, never grown
    size_t position = 0;                ///< next unread byte in `buffer`
    int64_t lines_before = 0;           ///< line ends read before `buffer`
    size_t end = 0;                     ///< bytes of `buffer` holding file data
    bool exhausted = false;             ///< the file has no more bytes (or failed to read)
    std::shared_ptr<gzip_stream> gzip;  ///< set while the file read is compressed
    bool damaged = false;  ///< the compressed data is damaged or cut short: reading ended there
};

/// Characters of the longest numeral read. Every float and every 16-bit integer is written
/// exactly in far fewer (the exact decimal of a float takes under 200), so a longer one is
/// padding or a hostile file, whose reading would cost memory for nothing.
inline constexpr size_t longest_numeral = 4096;

/// A numeral longer than longest_numeral, refused once its first characters are seen.
struct overlong_numeral : std::runtime_error {
    overlong_numeral(const std::string& file, int64_t line);
    std::string file;  ///< the scanner's name of it
    int64_t line;      ///< where the numeral starts, from 1
};

/// Starts reading `file` (named `name` in messages) from where it stands, inflating it when it
/// starts as gzip does.
void attach_scanner(text_scanner& scanner, FILE* file, std::string name = {});

/// The line of the next unread byte, from 1.
int64_t scanner_line(const text_scanner& scanner);

/// Moves back to the first byte of the file.
void rewind_scanner(text_scanner& scanner);

/// Matches the exact bytes of `literal` at the current place, skipping nothing.
bool scan_literal(text_scanner& scanner, const char* literal);

/// Skips white space; true when an item follows.
bool skip_space(text_scanner& scanner);

/// Reads an integer (as numbers.h says) after white space, cut to 16 bits; false when there
/// is none. This and scan_real throw overlong_numeral for a numeral beyond longest_numeral.
bool scan_integer(text_scanner& scanner, int16_t* value);

/// Up to `room` bytes of the unread text at `to`, as they stand, with nothing parsed; 0 at its
/// end. Where no numeral is taken between them, the text comes whole and in order.
size_t take_text(text_scanner& scanner, char* to, size_t room);

/// Reads a real number (as numbers.h says) after white space as a float; false when there is
/// none or it lies beyond the float range.
bool scan_real(text_scanner& scanner, float* value);
