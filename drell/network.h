#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "random.h"

constexpr int unit_count = 17;
constexpr int16_t first_hidden = 6, last_hidden = 8;
constexpr int16_t first_output = 9, last_output = 15;
constexpr int16_t bias_unit = 16;

struct unit_record;
struct link_record;

/// Every unit, indexed by its number.
using unit_table = std::array<unit_record*, unit_count>;

/// Computes a unit's output from its incoming links.
using activate_routine = void (*)(unit_record& unit, const unit_table& units);
/// Computes the error term of unit `number` for training pattern `pattern`.
using delta_routine = void (*)(unit_table& units, int16_t number, int pattern);

struct unit_record {
    int16_t number;
    const char* layer_name;
    double output;
    activate_routine activate;
    double delta;
    delta_routine compute_delta;
    link_record* in_links;   // chained through next_in
    link_record* out_links;  // chained through next_out
};

struct link_record {
    int16_t reserved;
    double weight;
    double last_change;  // momentum memory
    int16_t from_unit;
    int16_t to_unit;
    link_record* next_in;
    link_record* next_out;
};

/// Where the constructors get their records; returns nullptr when memory runs out.
/// Replaceable so that the out-of-memory path can be exercised.
extern void* (*allocate_record)(std::size_t size);

/// A new unit with empty link lists; ends the program when memory runs out.
unit_record* create_unit(int16_t number, const char* layer_name, double output,
                         activate_routine activate, double delta, delta_routine compute_delta);

/// A new link; the caller makes it the head of both of its lists.
link_record* create_link(link_record* in_head, int16_t to_unit, link_record* out_head,
                         int16_t from_unit, int16_t reserved, double weight, double last_change);

/// Creates the 17 units in number order into `units`.
void build_units(unit_table& units);

/// Creates the 49 links, bias first then the lower layer, each with a random weight.
void build_links(unit_table& units, random_state& rng);

/// One initial weight in [0, 32726 / 32737.0].
double random_weight(random_state& rng);

/// Frees every unit and link; for owners that outlive their network.
void release_network(unit_table& units);
