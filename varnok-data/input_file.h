#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

/// Reads the whole of file `name` as read_input_file does, handing it to `take` a part at a
/// time instead of holding it.
bool scan_input_file(const std::string& name, const std::function<void(std::string_view)>& take,
                     std::string* error);

/// Reads the whole of file `name` into `content`, inflating it when it is gzip-compressed
/// (plain files pass through as they are). False with a message naming the file otherwise.
bool read_input_file(const std::string& name, std::string* content, std::string* error);

/// Opens file `name` to be read as text, inflated on the way when it is gzip-compressed (plain
/// files pass through as they are); damaged or cut compressed data is a read error of the
/// stream, with errno EBADMSG. Null with a message naming the file when it cannot be opened.
FILE* open_text_input(const std::string& name, std::string* error);

/// The next line of `file` into `line`, without its LF (a CR before it stays); false past
/// the last line. Of a line longer than `longest` bytes only the first `longest` are held:
/// false with `*too_long` set, and reading stops there.
bool read_bounded_line(FILE* file, size_t longest, std::string* line, bool* too_long);
