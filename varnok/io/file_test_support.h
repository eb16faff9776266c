#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/// What `write` printed to the stream it was given.
std::string capture(const std::function<void(FILE*)>& write);

/// Writes `content` to file `name` in the current directory.
void write_file(const std::string& name, const std::string& content);

/// Writes `content` to file `name`, gzip-compressed.
void write_gzip_file(const std::string& name, const std::string& content);

/// The whole content of file `name`; empty when it cannot be read.
std::string file_text(const std::string& name);

/// Names of the files in the current directory, sorted.
std::vector<std::string> files_here();

/// Runs `write` with files limited to `bytes` (SIGXFSZ ignored, so that a write past the limit
/// fails with EFBIG instead of ending the tests), then lifts the limit.
void with_file_size_limit(uint64_t bytes, const std::function<void()>& write);

/// Runs each test in a fresh directory of its own, so relative file names work.
class in_temp_dir : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string saved_dir_;
    std::string dir_;
};
