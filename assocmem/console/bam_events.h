#pragma once
#include <functional>

/// What the screens tell the rest of the program as it happens, so that a picture can
/// follow the BAM. Each one may be empty.
struct bam_events {
    std::function<void()> run_started;     ///< a run of the network is about to begin
    std::function<void()> half_iteration;  ///< a run has set B from A, or A from B
    std::function<void()> run_ended;
    std::function<void()> matrix_loaded;   ///< a matrix file has been taken
    std::function<void()> memory_cleared;  ///< xTy filled with 0 from the menu
};

/// Calls `event` when it is there.
inline void tell(const std::function<void()>& event) {
    if (event) event();
}
