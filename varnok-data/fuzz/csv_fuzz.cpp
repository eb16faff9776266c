// from-csv through the whole program; see converter_fuzz.h for the input.
#include "converter_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    run_conversion_command("from-csv", data, size);
    return 0;
}
