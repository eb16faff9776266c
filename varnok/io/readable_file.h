#pragma once

#include <cstdio>
#include <string>

/// Opens file `name` for reading as text; null when it cannot be opened or is a directory
/// (which would read as an empty file).
FILE* open_for_reading(const std::string& name);

/// Closes the file a std::unique_ptr<FILE, file_closer> owns when it goes.
struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};
