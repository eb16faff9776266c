// Feeds arbitrary bytes to the whole dialogue as its standard input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A Learn may legitimately run 32767 steps; more than a few of them per input
    // is slow work, not a finding. Every Learn needs an L, so bound the L's.
    size_t learns =
        std::count_if(data, data + size, [](uint8_t c) { return c == 'L' || c == 'l'; });
    if (learns > 3) return 0;
    std::FILE* in =
        size ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
    std::FILE* out = std::fopen("/dev/null", "w");
    drell_state state;
    run_program({in, out, out}, state);
    std::fclose(in);
    std::fclose(out);
    return 0;
}
