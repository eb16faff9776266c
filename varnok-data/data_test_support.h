#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// write_file, write_gzip_file, file_text, files_here and in_temp_dir, as varnok's tests have
// them.
#include "file_test_support.h"

/// An IDX file of unsigned bytes: magic, the sizes, then `data`.
std::string idx_bytes(const std::vector<uint32_t>& sizes, const std::vector<uint8_t>& data);

/// One run of the whole program.
struct data_run {
    std::string out;
    std::string err;
    int code;
};

/// Runs varnok-data with `args` (after the program name).
data_run run_varnok_data(const std::vector<std::string>& args);
