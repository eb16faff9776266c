// The training file's records read in pieces side by side against the general way, which must
// leave the same cache. Input: the pieces (byte 0), a piece's bytes (byte 1), then the file.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cached_records.h"
#include "records_in_pieces.h"

namespace {

cached_records read_file(const char* name, int pieces, size_t piece_bytes) {
    FILE* f = std::fopen(name, "rb");
    if (!f) std::abort();
    pattern_reader reader;
    attach_reader(reader, f);
    limit_cache(reader, uint64_t{1} << 26);
    bool returned = false, threw = false;
    try {
        pattern_header header;
        // Training refuses a count below 1 before it reads a record.
        if (read_header(reader, header) && header.row_count > 0 && header.column_count > 0 &&
            element_count(header) <= 4096) {
            pattern_record parsed;
            size_record(parsed, element_count(header));
            const task_runner run = [](int tasks, const std::function<void(int)>& task) {
                for (int i = tasks - 1; i >= 0; --i) task(i);
            };
            returned = pieces > 0
                           ? cache_every_record_in_pieces(reader, parsed, pieces, run, piece_bytes)
                           : cache_every_record(reader, parsed);
        }
    } catch (const overlong_numeral&) {
        threw = true;
    }
    cached_records r = cached_records_of(reader, returned);
    r.threw = threw;
    std::fclose(f);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int pieces = 2 + data[0] % 8;
    const size_t piece_bytes = 1 + data[1] % 64;
    static const std::string name = "/tmp/pieces_fuzz." + std::to_string(getpid()) + ".pat";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
    const cached_records general = read_file(name.c_str(), 0, 0),
                         split = read_file(name.c_str(), pieces, piece_bytes);
    if (!(general == split)) std::abort();
    return 0;
}
