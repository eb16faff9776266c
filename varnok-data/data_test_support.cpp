/*
 * Builds IDX input in memory and runs the program in-process, capturing both of its streams as
 * strings, so tests need no child process.
 */
#include "data_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "data_program.h"

std::string idx_bytes(const std::vector<uint32_t>& sizes, const std::vector<uint8_t>& data) {
    // A character list keeps the leading zero bytes, where a string literal would end at the first
    // one.
    std::string bytes = {0, 0, 8, char(sizes.size())};
    for (uint32_t s : sizes)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char(s >> shift));
    bytes.append(data.begin(), data.end());
    return bytes;
}

data_run run_varnok_data(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"varnok-data"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    char *out_text = nullptr, *err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    FILE* err = open_memstream(&err_text, &err_size);
    int code = run_data_program(int(argv.size()), argv.data(), out, err);
    // Closing flushes the stream and settles the buffer pointer and size, so it must come before
    // they are read.
    std::fclose(out);
    std::fclose(err);
    data_run r{std::string(out_text, out_size), std::string(err_text, err_size), code};
    std::free(out_text);
    std::free(err_text);
    return r;
}
