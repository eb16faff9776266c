#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "program.h"

/// A value of wildly different size and sign from one call to the next (pixels, zeros, tiny
/// and huge), so that any change in the order of additions or in their rounding shows.
float random_value(std::mt19937& rng);

/// The weights of TLU `tlu`, element by element.
std::vector<float> weights_of(const committee_model& model, size_t tlu);

/// Two committees of one TLU over 1 x 3 images: committee 0 answers the sign of the first
/// value, committee 1 the opposite sign, so codes 1, 2 and (for 0) 3 can be told apart.
void build_sign_committees(committee_model& model);

/// What `write` printed to the stream it was given.
std::string capture(const std::function<void(FILE*)>& write);

/// Writes `content` to file `name` in the current directory.
void write_file(const std::string& name, const std::string& content);

/// The whole content of file `name`; empty when it cannot be read.
std::string file_text(const std::string& name);

/// Names of the files in the current directory, sorted.
std::vector<std::string> files_here();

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

/// Runs each test in a fresh directory of its own, so relative file names work.
class in_temp_dir : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string saved_dir_;
    std::string dir_;
};
