#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data_settings.h"

/// Committees for labels up to `largest`: the fewest bits that hold it, at least 1.
int32_t committees_for(int32_t largest);

/// Runs a from- command: reads and checks every record taken before anything is written,
/// then writes the pattern (or remembering) file and the labels. Returns the exit code;
/// faults go to `err`.
int run_conversion(const data_settings& settings, FILE* out, FILE* err);
