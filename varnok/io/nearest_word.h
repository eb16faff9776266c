#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// TLU votes that must change sign for a committee with vote `vote` to give bit `bit`: none
/// when it gives that bit already (a vote above 0 gives 1).
inline int vote_margin(int vote, int bit) {
    if (bit) return vote > 0 ? 0 : -vote / 2 + 1;
    return vote > 0 ? (vote + 1) / 2 : 0;
}

/// Of `words` (not empty, each a category code of at most 16 bits), the index of the one the
/// committees' `votes` (committee i's vote decides bit i) back most strongly: the smallest
/// total of vote margins over the bits where the word differs from the answer, a committee of
/// vote v giving bit 1 for v > 0, turning it costing ceil(v / 2) TLU votes and turning a bit
/// 0 floor(-v / 2) + 1; among equals the word that turns fewer committees, then the first.
/// Committees from the 17th on are not counted. This is varnok's --known-codes rule over a
/// code book's words.
size_t nearest_word(const std::vector<int16_t>& votes, const std::vector<int16_t>& words);
