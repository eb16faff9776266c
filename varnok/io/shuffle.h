#pragma once

#include <cstdint>
#include <vector>

/// SplitMix64: the generator behind --shuffle, owned here so that a seed draws the same
/// numbers on every machine and with every library.
struct shuffle_generator {
    uint64_t state = 0;
};

/// The next 64 bits of `g`.
uint64_t next_bits(shuffle_generator& g);

/// A whole number from 0 to bound - 1 (bound > 0), each equally likely: Lemire's multiply and
/// shift, drawing again for the few values that would favour some results.
uint64_t draw_below(shuffle_generator& g, uint64_t bound);

/// The generator of pass `pass` (counted from 1 over every run of a model) under `seed`: each
/// pass's order depends on the seed and its number only, so a resumed run goes on with the
/// order of the pass it starts with.
shuffle_generator pass_generator(uint64_t seed, int64_t pass);

/// order (count,) := a permutation of 0 .. count - 1 drawn by Fisher-Yates from `g`.
void shuffled_order(shuffle_generator& g, uint32_t count, std::vector<uint32_t>* order);
