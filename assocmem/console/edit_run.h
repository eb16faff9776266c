#pragma once
#include "bam.h"
#include "bam_events.h"
#include "console.h"
#include "random.h"

/// The Edit/Run screen from the current vectors: labels, frames, set cells, command list.
void draw_edit_screen(console& con, const bam_memory& memory, int a_width, int a_height,
                      int b_width, int b_height);

/// Draws the screen and runs its key loop until ESC. Changes the vectors and,
/// by learning, xTy; never a parameter. Runs of the network are told to `events`.
void edit_run(console& con, const bam_parameters& params, bam_memory& memory, bam_random& rng,
              const bam_events& events = {});
