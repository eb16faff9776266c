#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "data_settings.h"

/// Of `held` records to hold out, how many each code gives: `counts` (records of each code)
/// shared in proportion, each code its whole share and the records left over one each to the
/// codes with the largest remainders (the earlier code first among equals).
std::vector<int64_t> held_per_code(const std::vector<int64_t>& counts, int64_t held);

/// Records to hold out of `records` by --holdout: the count, or the percentage rounded to the
/// nearest record.
int64_t held_of(const data_settings& s, int64_t records);

/// `split FILE`: the records of a training pattern file into the --output and the
/// --validation-output files, each code held out in proportion, the held-out records of a
/// code drawn from --seed; both files in file order, written whole or not at all. Returns the
/// exit code.
int run_split(const data_settings& s, FILE* out, FILE* err);
