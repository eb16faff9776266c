// check on a fuzzed file, against varnok's own reader: both must take the same records with
// the same range of values. Input: 3 option bytes (images only, rows, columns), then the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pattern_check.h"
#include "pattern_reader.h"

namespace {

FILE* open_bytes(const uint8_t* data, size_t size) {
    if (size == 0) return std::fopen("/dev/null", "r");
    return fmemopen(const_cast<uint8_t*>(data), size, "r");
}

struct varnok_read {
    int64_t records = 0;
    float low = 0, high = 0;
};

// Records as varnok's reader takes them; false when it would not read (or never stop).
bool read_as_varnok(const uint8_t* data, size_t size, const check_options& options,
                    varnok_read* v) {
    FILE* file = open_bytes(data, size);
    pattern_reader reader;
    reader.cache.enabled = false;
    pattern_header header;
    attach_reader(reader, file);
    bool reads = true;
    if (options.images_only) {
        header.row_count = int16_t(options.rows);
        header.column_count = int16_t(options.columns);
    } else {
        reads = read_header(reader, header) && header.committee_count >= 1 &&
                header.row_count >= 1 && header.column_count >= 1;
    }
    reads = reads && int64_t(header.row_count) * header.column_count <= 1 << 16;
    if (reads) {
        pattern_record record;
        size_record(record, element_count(header));
        while (options.images_only ? read_elements(reader, record)
                                   : read_training_record(reader, record)) {
            auto [low, high] = std::minmax_element(record.image.begin(), record.image.end() - 1);
            v->low = v->records == 0 ? *low : std::min(v->low, *low);
            v->high = v->records == 0 ? *high : std::max(v->high, *high);
            ++v->records;
        }
    }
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
    varnok_read v;
    if (!(options.images_only && options.rows == 0) && read_as_varnok(data, size, options, &v)) {
        if (v.records != result.records) std::abort();
        if (v.records > 0 && (v.low != result.low || v.high != result.high)) std::abort();
    }
    return 0;
}
