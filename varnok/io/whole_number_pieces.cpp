/*
 * Cuts text at white space, then parses each piece alone, giving up at the first thing that is no
 * short whole number.
 */
#include "whole_number_pieces.h"

#include <algorithm>

#include "numerals.h"

std::vector<size_t> piece_cuts(std::string_view text, int pieces) {
    std::vector<size_t> cuts(size_t(pieces) + 1, text.size());
    cuts[0] = 0;
    for (int i = 1; i < pieces; ++i) {
        // Starting from the previous cut keeps the order: "1234567 8" in 3 pieces is cut at 7
        // twice, leaving the middle piece empty.
        size_t at = std::max(cuts[size_t(i) - 1], text.size() / size_t(pieces) * size_t(i));
        while (at < text.size() && !is_space(text[at])) ++at;
        cuts[size_t(i)] = at;
    }
    return cuts;
}

bool read_whole_numbers(std::string_view piece, std::vector<uint32_t>* numbers) {
    constexpr int most_digits = 7;  // below 2^24: every one a float exactly
    const char *at = piece.data(), *end = at + piece.size();
    for (;;) {
        while (at < end && is_space(*at)) ++at;
        if (at == end) return true;
        uint32_t whole = 0;
        const char* first = at;
        for (; at < end && is_digit(*at); ++at) whole = whole * 10 + uint32_t(*at - '0');
        // A long run may have wrapped `whole`, but is refused here before it is stored; numbers
        // already appended stay.
        if (at == first || at - first > most_digits || (at < end && !is_space(*at))) return false;
        numbers->push_back(whole);
    }
}
