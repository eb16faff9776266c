// check on a fuzzed file, against varnok's own reader: both must take the same records with
// the same range of values. Input: 3 option bytes (images only, rows, columns), then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "as_varnok_reads.h"
#include "pattern_check.h"

namespace {

FILE* open_bytes(const uint8_t* data, size_t size) {
    if (size == 0) return std::fopen("/dev/null", "r");
    return fmemopen(const_cast<uint8_t*>(data), size, "r");
}

// Records as varnok's reader takes them; false when it would not read (or never stop).
bool read_bytes_as_varnok(const uint8_t* data, size_t size, const check_options& options,
                          varnok_read* v) {
    FILE* file = open_bytes(data, size);
    bool reads = read_as_varnok(file, options, v);
    std::fclose(file);
    return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    check_options options;
    options.images_only = data[0] & 1;
    if (options.images_only && (data[0] & 2)) {
        options.rows = 1 + data[1] % 8;
        options.columns = 1 + data[2] % 8;
    }
    data += 3, size -= 3;
    FILE* file = open_bytes(data, size);
    check_result result = check_pattern_file(file, options);
    std::fclose(file);
    FILE* sink = std::fopen("/dev/null", "w");
    print_check_report(result, options, "f", sink);
    std::fclose(sink);
    // varnok inflates a gzip stream itself, where check is handed it inflated by the program
    // (these bytes reach it raw): such input is only checked not to crash it.
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    varnok_read v;
    if (!gzip && !(options.images_only && options.rows == 0) &&
        read_bytes_as_varnok(data, size, options, &v)) {
        if (v.records != result.records) std::abort();
        if (v.records > 0 && (v.low != result.low || v.high != result.high)) std::abort();
    }
    return 0;
}
