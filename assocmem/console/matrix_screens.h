#pragma once
#include "bam.h"
#include "console.h"

/// Asks for a file name until one opens, then reads the file's shape and cells.
/// A shape that does not fit is refused and the BAM is left as it was. True when
/// the file was taken.
bool load_matrix(console& con, bam_parameters& params, bam_memory& memory);

/// Asks for a file name until the matrix is saved under it completely.
void save_matrix(console& con, const bam_parameters& params, const bam_memory& memory);
