#pragma once
#include <cstdint>

/// 16-bit two's-complement result of a wider sum: wraps, never saturates.
inline int16_t wrap16(int value) {
    return static_cast<int16_t>(value);
}

/// A number typed or read from a file, taken as the nearest 16-bit value.
inline int16_t clamp16(long long value) {
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

/// number * 10 + digit, sticking at a bound far beyond 16 bits so that any
/// run of digits is read without overflow.
inline long long add_digit(long long number, int digit) {
    constexpr long long bound = 1000000000000LL;
    return number >= bound ? bound : number * 10 + digit;
}
