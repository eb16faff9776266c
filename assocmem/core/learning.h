#pragma once
#include "bam.h"

/// Adds the outer product of the bipolar forms of A (a_size) and B (b_size) to
/// xTy, 16-bit wrapping. The vectors are left as they are; the caller rings the bell.
void learn_pattern(const bam_parameters& params, bam_memory& memory);
