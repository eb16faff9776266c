#include "model/run_error.h"

#include <unistd.h>

// Thrown rather than exiting so that tests and the fuzz harness see the end of a run
// while the program itself still ends with the message and exit code 1.
void abort_run(const char* message) {
    throw run_aborted(message);
}

uint64_t memory_budget_bytes(uint64_t budget) {
    if (budget != 0) return budget;
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return uint64_t{1} << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) / 4;
}
