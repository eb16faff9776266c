#pragma once
#include "bam.h"
#include "random.h"

/// Which vectors an operation works on.
enum class which_vector { a, b, both };

/// Seeds from the clock, then flips each cell in use of A ('A' or 'a') or else B
/// whose draw falls below noise_percent / 100: one draw per cell.
void add_noise(const bam_parameters& params, bam_memory& memory, bam_random& rng, char letter);

/// Zeroes all max_cells cells of the chosen vector or vectors, in use or not.
void zero_vector(bam_memory& memory, which_vector vector);

/// 0 becomes 1 and anything else 0, over the cells in use of A or B.
void complement_vector(const bam_parameters& params, bam_memory& memory, which_vector vector);
