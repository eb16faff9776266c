#pragma once

#include <cstdio>
#include <string>

/// Opens file `name` for reading as text; null when it cannot be opened or is a directory
/// (which would read as an empty file).
FILE* open_for_reading(const std::string& name);
