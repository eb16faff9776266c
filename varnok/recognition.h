#pragma once

#include <cstdio>

#include "committee.h"
#include "pattern_reader.h"
#include "run_settings.h"

/// Classifies every image of the remembering file with the trained committees, one line
/// each, and writes each code on a line of its own to `predictions` unless it is null;
/// returns the result of closing the file (0 when that succeeds).
int recognize(const run_settings& settings, committee_model& model, pattern_reader& reader,
              FILE* out, FILE* predictions = nullptr);
