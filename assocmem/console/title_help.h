#pragma once
#include "console.h"

/// Prints `line_feeds` line feeds and "Press any key to continue: ", then waits for a key.
void wait_key(console& con, int line_feeds);

/// The title screen and the two help pages, each until a key; ends on a cleared screen.
void show_title_and_help(console& con);
