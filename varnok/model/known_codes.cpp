/*
 * Merges a bit set of codes into a sorted list, and picks from such a list the code nearest the
 * votes.
 */
#include "model/known_codes.h"

#include <algorithm>
#include <bit>

#include "io/nearest_word.h"

void merge_codes(const code_set& set, std::vector<int16_t>* codes) {
    std::vector<int16_t> found;
    // Ascending words and bits yield sorted codes, as set_union needs: bit 9 of word 512 is 32777
    // - 32768 = 9.
    for (uint32_t w = 0; w < set.words.size(); ++w)
        for (uint64_t bits = set.words[w]; bits != 0; bits &= bits - 1)
            found.push_back(int16_t(int32_t(w * 64 + uint32_t(std::countr_zero(bits))) - 32768));
    std::vector<int16_t> merged;
    std::set_union(codes->begin(), codes->end(), found.begin(), found.end(),
                   std::back_inserter(merged));
    *codes = std::move(merged);
}

int16_t nearest_known_code(const std::vector<int16_t>& votes, const std::vector<int16_t>& codes) {
    return codes[nearest_word(votes, codes)];
}
