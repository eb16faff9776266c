#pragma once

#include <cstddef>
#include <cstdint>

/// Runs the whole program on one fuzz input (the arguments one a line, NUL, the training file,
/// NUL, the remembering file, NUL, a model file) on one thread; with `differential` again
/// with the plain loop and uncached reader and on three threads, aborting when the outputs,
/// exit codes or the files they leave differ.
int run_fuzz_input(const uint8_t* data, size_t size, bool differential);
