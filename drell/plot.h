#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "network.h"
#include "picture_file.h"
#include "propagation.h"

/// The error each learning iteration measured for the character it presented, over the
/// whole run. Past `kept_per_character` points of a character every other one is let go
/// (and from then on only every other step kept), so a long session stays small; the
/// latest point of each character is always kept.
struct error_history {
    static constexpr size_t kept_per_character = 3000;
    int64_t iterations = 0;  ///< learning iterations so far
    int64_t stride = 1;      ///< one step in `stride` of each character is kept
    int64_t presented[training_pattern_count] = {};
    std::vector<std::pair<int64_t, double>> points[training_pattern_count];  ///< (iteration, error)
    std::pair<int64_t, double> latest[training_pattern_count] = {};

    /// Iteration `iterations` + 1 presented `pattern` with this `error`.
    void add(int pattern, double error);
};

/// What the picture of a run shows besides the weights, and where it goes.
struct drell_plot {
    picture::picture_file file;
    error_history errors;
    bool recognized = false;
    double outputs[unit_count] = {};  ///< every unit's output in the last recognition
    int64_t recognized_after = 0;     ///< learning iterations before it
    bool answers[input_count] = {};   ///< its yes answers
};

/// The picture: the errors over the iterations (log scale), and the network with its
/// weights and the outputs of the last recognition.
std::string drell_picture(const unit_table& units, const drell_plot& plot);
