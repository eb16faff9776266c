#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

/// `budget` in bytes, or a quarter of physical memory when it is 0.
uint64_t memory_budget_bytes(uint64_t budget);

/// The one fatal error of a run; `run_program` reports it and exits with 1.
struct run_aborted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Ends the run with `message`: "Aborting: <message>" on standard error, exit code 1.
[[noreturn]] void abort_run(const char* message);

/// The same with a message built at run time.
[[noreturn]] inline void abort_run(const std::string& message) {
    abort_run(message.c_str());
}
