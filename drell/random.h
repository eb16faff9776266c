#pragma once
#include <cstdint>

/// The portable reference generator of the C standard, so that every platform
/// draws the same sequence. Never seeded: `next` starts at 1 in every run.
struct random_state {
    uint32_t next = 1;
};

/// Next integer, uniform over 0..32767.
int next_random(random_state& rng);
