/*
 * Trains the network by back-propagation, one pattern at a time. train_step loads a row into the
 * inputs, runs the forward pass, measures the error if asked, and then corrects the weights. Units
 * are reached through their activate and compute_delta routines, and results pass between the
 * layers through the output and delta fields, so the order of the passes matters.
 */
#include "propagation.h"

#include <cmath>

void set_inputs(unit_table& units, const training_state& training, int row) {
    for (int k = 0; k < input_count; ++k) units[k]->output = training.input_patterns[row][k];
}

void forward_pass(unit_table& units) {
    // Ascending order is needed: the output units read the hidden outputs computed just before.
    for (int16_t n = first_hidden; n <= last_output; ++n) units[n]->activate(*units[n], units);
}

void logistic_output(unit_record& unit, const unit_table& units) {
    double s = 0.0;
    for (const link_record* link = unit.in_links; link != nullptr; link = link->next_in)
        s = s + units[link->from_unit]->output * link->weight;
    // exp overflows to infinity for very negative s, giving 0; underflow gives 1.
    unit.output = 1.0 / (std::exp(-s) + 1.0);
}

double pattern_error(int pattern, const unit_table& units) {
    double sum = 0.0;
    for (int k = 0; k < output_count; ++k) {
        // Only the training patterns have targets, so query_row must not be passed here.
        double difference = target_patterns[pattern][k] - units[first_output + k]->output;
        sum = sum + difference * difference;
    }
    return sum / 2.0;
}

void output_delta(unit_table& units, int16_t number, int pattern) {
    unit_record& unit = *units[number];
    double o = unit.output;
    double t = target_patterns[pattern][number - first_output];
    // With o = 0.5 and t = 0.9 this is 0.5 * 0.4 * 0.5 = 0.1. It shrinks to 0 as o nears 0 or 1.
    unit.delta = (o * (t - o)) * (1.0 - o);
}

void hidden_delta(unit_table& units, int16_t number, int /*pattern*/) {
    unit_record& unit = *units[number];
    double s = 0.0;
    // Needs the deltas of the downstream units, so those must be computed first.
    for (const link_record* link = unit.out_links; link != nullptr; link = link->next_out)
        s = s + units[link->to_unit]->delta * link->weight;
    double o = unit.output;
    unit.delta = (o * (1.0 - o)) * s;
}

// change = (delta * rate) * from-output + last_change * momentum, along in_links.
static void update_weights_into(unit_table& units, int16_t number) {
    const unit_record& unit = *units[number];
    for (link_record* link = unit.in_links; link != nullptr; link = link->next_in) {
        // A change of 0.02 in one step still adds 0.018 in the next, even if delta is then 0.
        double change = (unit.delta * learning_rate) * units[link->from_unit]->output +
                        (link->last_change * momentum);
        link->last_change = change;
        link->weight = link->weight + change;
    }
}

void backward_pass(int pattern, unit_table& units) {
    // No weight moves until the hidden deltas are done, because they read the hidden-to-output
    // weights; updating those first would mix old and new values.
    for (int16_t n = first_output; n <= last_output; ++n)
        units[n]->compute_delta(units, n, pattern);
    for (int16_t n = first_hidden; n <= last_hidden; ++n)
        units[n]->compute_delta(units, n, pattern);
    for (int16_t n = first_output; n <= last_output; ++n) update_weights_into(units, n);
    for (int16_t n = first_hidden; n <= last_hidden; ++n) update_weights_into(units, n);
}

void train_step(unit_table& units, training_state& training, bool record, double* measured) {
    int p = training.current_pattern;
    set_inputs(units, training, p);
    forward_pass(units);
    if (record) training.pattern_errors[p] = pattern_error(p, units);
    if (measured) *measured = pattern_error(p, units);
    backward_pass(p, units);
    // Wraps from 2 to 0, so training does not reach the query row at index 3.
    training.current_pattern = static_cast<int16_t>(p < 2 ? p + 1 : 0);
}
