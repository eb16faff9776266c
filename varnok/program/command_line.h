#pragma once

#include <cstdio>
#include <string>

#include "training/run_settings.h"

/// Prints the title block.
void print_title(FILE* out);

/// Prints the usage text (which still tells of the old meaning of -r).
void print_usage(FILE* out);

/// `name` as given when it holds a "." anywhere, else with ".pat" added.
std::string with_default_extension(const std::string& name);

/// Opens the remembering file that -q names (".pat" added to a name without a "."); null
/// when it cannot be opened.
FILE* open_remembering_file(const run_settings& settings);

/// Applies every argument after the program name, first to last; a later one wins. False at
/// the first long option refused, with its message in `err`.
bool parse_arguments(run_settings& settings, int argc, const char* const* argv, std::string* err);

/// Aborts when no pattern file or no TLU count was given (either may come from a loaded
/// model), or predictions were asked for with no remembering file.
void check_settings(const run_settings& settings);
