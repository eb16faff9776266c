#pragma once
#include "bam.h"
#include "console.h"

/// The parameters screen: a selection key and a number, again and again, until
/// the user leaves with sizes that fit.
void edit_parameters(console& con, bam_parameters& params, bam_memory& memory);
