// The whole program twice on each input, with the fast path and with the plain loop and
// uncached reader, whose outputs must agree.
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return run_fuzz_input(data, size, true);
}
