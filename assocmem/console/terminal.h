#pragma once
#include <string>

#include "console.h"

/// Takes over the terminal (at least 80x25) and restores it on every way out:
/// exit, end_program, SIGINT, SIGTERM, SIGHUP, SIGQUIT. Null with a message when
/// there is no usable terminal.
console_backend* open_terminal(std::string* error);

/// Gives the terminal back; safe to call more than once.
void close_terminal();
