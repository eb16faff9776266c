#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

/// The inflating of a gzip-compressed file, zlib's state kept out of this header.
struct gzip_stream;

/// Reads the items of an open text file through a fixed buffer; a gzip-compressed file (one
/// that starts with gzip's two magic bytes) is inflated on the way, so it reads as its text.
struct text_scanner {
    FILE* file = nullptr;
    std::vector<char> buffer;           ///< sized by `attach_scanner`, grown for a longer numeral
    size_t position = 0;                ///< next unread byte in `buffer`
    size_t end = 0;                     ///< bytes of `buffer` holding file data
    bool exhausted = false;             ///< the file has no more bytes (or failed to read)
    std::shared_ptr<gzip_stream> gzip;  ///< set while the file read is compressed
    bool damaged = false;  ///< the compressed data is damaged or cut short: reading ended there
};

/// Starts reading `file` from where it stands, inflating it when it starts as gzip does.
void attach_scanner(text_scanner& scanner, FILE* file);

/// Moves back to the first byte of the file.
void rewind_scanner(text_scanner& scanner);

/// Matches the exact bytes of `literal` at the current place, skipping nothing.
bool scan_literal(text_scanner& scanner, const char* literal);

/// Skips white space; true when an item follows.
bool skip_space(text_scanner& scanner);

/// Reads an integer (as numbers.h says) after white space, cut to 16 bits; false when there
/// is none.
bool scan_integer(text_scanner& scanner, int16_t* value);

/// Reads a real number (as numbers.h says) after white space as a float; false when there is
/// none or it lies beyond the float range.
bool scan_real(text_scanner& scanner, float* value);
