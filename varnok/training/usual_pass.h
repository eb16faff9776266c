#pragma once

#include "training/pass_way.h"

/// Record after record, each answered by the whole model and its wrong committees corrected
/// at once; the pass ends at its first missed record with -o.
extern const pass_way usual_pass;
