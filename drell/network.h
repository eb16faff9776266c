#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>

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

/// Memory ran out while the network was built; what() names the constructor.
struct out_of_memory : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// How many more records the constructors may take from the heap. The program leaves it
/// unbounded; a test bounds it to run memory out at a chosen record.
struct record_allowance {
    int records_left = -1;  // negative: as many as the heap gives
};

/// A new unit with empty link lists; throws out_of_memory when there is no room for it.
unit_record* create_unit(int16_t number, const char* layer_name, double output,
                         activate_routine activate, double delta, delta_routine compute_delta,
                         record_allowance& memory);

/// A new link; the caller makes it the head of both of its lists. Throws out_of_memory.
link_record* create_link(link_record* in_head, int16_t to_unit, link_record* out_head,
                         int16_t from_unit, int16_t reserved, double weight, double last_change,
                         record_allowance& memory);

/// What the hidden and the output units compute with, chosen by whoever builds them.
struct unit_routines {
    activate_routine hidden_activate;
    delta_routine hidden_delta;
    activate_routine output_activate;
    delta_routine output_delta;
};

/// Creates the 17 units in number order into `units`, the hidden and output ones
/// with `routines`; those made before a failure stay there.
void build_units(unit_table& units, const unit_routines& routines, record_allowance& memory);

/// Creates the 49 links, bias first then the lower layer, each with a random weight.
void build_links(unit_table& units, random_state& rng, record_allowance& memory);

/// One initial weight in [0, 32726 / 32737.0].
double random_weight(random_state& rng);

/// Frees every unit and link, of a whole or a partly built network.
void release_network(unit_table& units);
