#pragma once
#include <cstdint>

/// The program's generator (the portable one of the C standard) and the clock it
/// is seeded from. Tests replace `seconds_into_hour` to fix the seed.
struct bam_random {
    uint32_t next = 1;
    int (*seconds_into_hour)() = nullptr;  ///< null reads the system clock
    int last_seed = -1;                    ///< what the clock gave last, or -1 before the first
};

/// Seconds since the start of the current hour, from the local time of day.
int clock_seconds_into_hour();

/// Seeds the generator with minutes * 60 + seconds of the time of day; when
/// that is the seed used last (within the same second, say), the generator goes
/// on with its sequence instead, so that its draws do not repeat.
void seed_from_clock(bam_random& rng);

/// Next integer, uniform over 0..32767.
int next_random(bam_random& rng);

/// Next draw / 32767: from 0 to 1, both ends included.
double random_fraction(bam_random& rng);
