/*
 * Draws reproducible permutations from a seed and a pass number. Each draw advances the caller's
 * generator, so the sequence of calls decides every later result.
 */
#include "shuffle.h"

#include <numeric>

uint64_t next_bits(shuffle_generator& g) {
    uint64_t z = (g.state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

uint64_t draw_below(shuffle_generator& g, uint64_t bound) {
    unsigned __int128 product = (unsigned __int128)next_bits(g) * bound;
    uint64_t low = uint64_t(product);
    if (low < bound) {
        // The threshold is below bound, so the division is needed only in this branch. For bound 7
        // it is 2: low values 0 and 1 are drawn again.
        const uint64_t threshold = (0 - bound) % bound;  // 2^64 mod bound
        while (low < threshold) {
            product = (unsigned __int128)next_bits(g) * bound;
            low = uint64_t(product);
        }
    }
    return uint64_t(product >> 64);
}

shuffle_generator pass_generator(uint64_t seed, int64_t pass) {
    // The seed's stream, then the pass number mixed in by one more step of it.
    shuffle_generator g{seed};
    g.state = next_bits(g) ^ (uint64_t(pass) * 0xD1B54A32D192ED03u);
    next_bits(g);
    return g;
}

void shuffled_order(shuffle_generator& g, uint32_t count, std::vector<uint32_t>* order) {
    order->resize(count);
    std::iota(order->begin(), order->end(), 0u);
    // Position i - 1 may swap with itself; counts 0 and 1 draw nothing.
    for (uint32_t i = count; i > 1; --i) {
        uint32_t j = uint32_t(draw_below(g, i));
        std::swap((*order)[i - 1], (*order)[j]);
    }
}
