#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/file_test_support.h"
#include "model/test_support.h"
#include "program/program.h"

/// One run of the whole program.
struct program_result {
    std::string out;
    std::string err;
    int code;
};

/// Runs the program with `args` (after the program name) on fresh state, which `setup` may
/// change first.
program_result run_varnok(const std::vector<std::string>& args,
                          const std::function<void(varnok_state&)>& setup = nullptr);

/// Replaces the seconds of "training completed in N seconds." with N.
std::string mask_seconds(std::string text);
