/*
 * Keeps a 32-bit linear congruential generator whose seed is the clock's place within the hour.
 */
#include "random.h"

#include <ctime>

int clock_seconds_into_hour() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_min * 60 + local.tm_sec;
}

void seed_from_clock(bam_random& rng) {
    int seconds = rng.seconds_into_hour ? rng.seconds_into_hour() : clock_seconds_into_hour();
    if (seconds == rng.last_seed) return;  // seeding again would repeat the last draws
    rng.last_seed = seconds;
    rng.next = static_cast<uint32_t>(seconds);
}

int next_random(bam_random& rng) {
    rng.next = rng.next * 1103515245u + 12345u;  // wraps modulo 2^32
    // Drops the low 16 bits: after seed 1 the state is 1103527590, and 1103527590 / 65536 gives
    // 16838.
    return static_cast<int>((rng.next / 65536u) % 32768u);
}

double random_fraction(bam_random& rng) {
    return next_random(rng) / 32767.0;
}
