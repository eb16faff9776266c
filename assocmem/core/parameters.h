#pragma once
#include <string>

#include "bam.h"

/// What one entry on the parameters screen did.
struct parameter_outcome {
    bool leave = false;   ///< the screen is done
    std::string message;  ///< printed on the cleared screen; empty when accepted
};

/// Acts on `selection` (1..6 set a parameter, 7 leaves) with the number typed after it.
/// Selections 1 to 4 clear the BAM whether the value is taken or not.
parameter_outcome choose_parameter(bam_parameters& params, bam_memory& memory, int selection,
                                   int16_t value);

/// The number that "%d" finds at the start of a typed line (blanks skipped, an
/// optional '-'), cut to 16 bits; 0 when none stands there.
int16_t typed_value(const std::string& line);
