/*
 * Steps the 32-bit state and returns 15 of its upper bits.
 */
#include "random.h"

int next_random(random_state& rng) {
    rng.next = rng.next * 1103515245u + 12345u;  // wraps modulo 2^32
    return static_cast<int>((rng.next / 65536u) % 32768u);
}
