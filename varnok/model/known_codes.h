#pragma once

#include <cstdint>
#include <vector>

/// The codes a training file held, as the committees learn them (the low bits of each code).
struct code_set {
    std::vector<uint64_t> words = std::vector<uint64_t>(1024);  ///< bit code + 32768 of each
};

/// Notes `code` as one the data held.
inline void add_code(code_set& set, int16_t code) {
    uint32_t at = uint32_t(int32_t{code} + 32768);
    set.words[at / 64] |= uint64_t{1} << (at % 64);
}

/// The codes of `set` in ascending order, merged into `codes` (ascending, no repeats).
void merge_codes(const code_set& set, std::vector<int16_t>* codes);

/// `code` as `committees` committees learn it: its low bits read back as a code.
inline int16_t learned_code(int16_t code, int committees) {
    return committees >= 16 ? code : int16_t(uint16_t(code) & ((1u << committees) - 1));
}

/// Of `codes` (ascending, not empty), the one the committees' `votes` back most strongly: the
/// smallest total of vote margins over the bits it differs in; among equals the one that
/// differs in fewer committees, then the lowest. Bits from 16 on add nothing to a code, so
/// they cost nothing: nearest_word's rule.
int16_t nearest_known_code(const std::vector<int16_t>& votes, const std::vector<int16_t>& codes);
