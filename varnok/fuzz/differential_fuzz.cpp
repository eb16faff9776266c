// The whole program four times on each input, with the fast path on one thread and with the
// committees side by side on three, with little room for the cached records and their kept
// sums, and with the plain loop and uncached reader, whose outputs must agree.
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return run_fuzz_input(data, size, true);
}
