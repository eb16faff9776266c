#pragma once

#include <cstdio>

/// The whole program: arguments, then the command. Returns the exit code.
int run_data_program(int argc, const char* const* argv, FILE* out, FILE* err);
