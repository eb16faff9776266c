#pragma once

#include <string>

/// Reads the whole of file `name` into `content`, inflating it when it is gzip-compressed
/// (plain files pass through as they are). False with a message naming the file otherwise.
bool read_input_file(const std::string& name, std::string* content, std::string* error);
