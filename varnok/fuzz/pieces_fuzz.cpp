// The training file's records read in pieces side by side against the general way, which must
// leave the same cache. Input: the pieces (byte 0), a piece's bytes (byte 1), then the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cached_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int pieces = 2 + data[0] % 8;
    const size_t piece_bytes = 1 + data[1] % 64;
    static const std::string name = "/tmp/pieces_fuzz." + std::to_string(getpid()) + ".pat";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);
    const task_runner run = [](int tasks, const std::function<void(int)>& task) {
        for (int i = tasks - 1; i >= 0; --i) task(i);
    };
    constexpr uint64_t budget = uint64_t{1} << 26;
    const cached_records general = read_cached(name.c_str(), budget, 0, nullptr, 0),
                         split = read_cached(name.c_str(), budget, pieces, &run, piece_bytes);
    if (!(general == split)) std::abort();
    return 0;
}
