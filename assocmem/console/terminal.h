#pragma once
#include <string>

#include "console.h"

/// Takes over the terminal (at least 80x25) and restores it on every way out:
/// exit, end_program, SIGINT, SIGTERM, SIGHUP, SIGQUIT. Null with a message when
/// there is no usable terminal.
console_backend* open_terminal(std::string* error);

/// Gives the terminal back; safe to call more than once. With `keep_picture`
/// the last screen stays visible, the cursor where the program left it.
void close_terminal(bool keep_picture);
