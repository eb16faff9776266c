#pragma once
#include "bam.h"
#include "bam_events.h"
#include "console.h"
#include "random.h"

/// Shows the main menu and returns the choice, 1 to 6 (6 quits). Ctrl-C ends the
/// program with status 1.
int main_menu(console& con);

/// The whole program: fresh BAM, title and help, then the menu until the user
/// quits. Returns the exit status. Runs and loads are told to `events`.
int run_program(console& con, bam_parameters& params, bam_memory& memory, bam_random& rng,
                const bam_events& events = {});
