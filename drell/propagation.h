#pragma once
#include <cstdint>

#include "network.h"

constexpr int training_pattern_count = 3;  // Wolf, Grandma, Woodcutter
constexpr int query_row = 3;
constexpr int input_count = 6;
constexpr int output_count = 7;

/// What the output units 9..15 stand for.
inline constexpr const char* behaviour_names[output_count] = {
    "Screams",         "Runs Away",   "Looks for Woodcutter",   "Approaches",
    "Kisses on Cheek", "Offers Food", "Flirts with Woodcutter",
};

constexpr double learning_rate = 0.2;
constexpr double momentum = 0.9;

/// Wanted outputs of units 9..15 for each training pattern.
constexpr double target_patterns[training_pattern_count][output_count] = {
    {0.9, 0.9, 0.9, 0.1, 0.1, 0.1, 0.1},  // Wolf
    {0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.1},  // Grandma
    {0.1, 0.1, 0.1, 0.9, 0.1, 0.9, 0.9},  // Woodcutter
};

/// The training set's inputs, the query row, and what training carries from step to step.
struct training_state {
    double input_patterns[training_pattern_count + 1][input_count] = {
        {1, 1, 1, 0, 0, 0},  // Wolf
        {0, 1, 0, 1, 1, 0},  // Grandma
        {1, 0, 0, 1, 0, 1},  // Woodcutter
        {0, 0, 0, 0, 0, 0},  // query row, filled by Recognize
    };
    int16_t current_pattern = 0;  // presented by the next train_step; cycles 0, 1, 2
    double pattern_errors[training_pattern_count] = {};
};

/// Input units 0..5 take row `row` of input_patterns.
void set_inputs(unit_table& units, const training_state& training, int row);

/// Activates the hidden units 6..8, then the output units 9..15.
void forward_pass(unit_table& units);

/// output = 1 / (exp(-s) + 1), s summed along in_links from the head.
void logistic_output(unit_record& unit, const unit_table& units);

/// Half the sum of squared output errors for training pattern `pattern`.
double pattern_error(int pattern, const unit_table& units);

/// delta = (o * (t - o)) * (1 - o) for an output unit.
void output_delta(unit_table& units, int16_t number, int pattern);

/// delta = (o * (1 - o)) * sum of downstream delta * weight; ignores `pattern`.
void hidden_delta(unit_table& units, int16_t number, int pattern);

/// Error terms of all units first, then the weight changes with momentum.
void backward_pass(int pattern, unit_table& units);

/// Presents the current pattern once, recording its error first when `record` is set;
/// `measured`, when given, gets that error whether recorded or not.
void train_step(unit_table& units, training_state& training, bool record,
                double* measured = nullptr);

/// The routines of back-propagation's units, for build_units.
constexpr unit_routines propagation_routines = {logistic_output, hidden_delta, logistic_output,
                                                output_delta};
