#include "model/known_codes.h"

#include <algorithm>
#include <bit>

void merge_codes(const code_set& set, std::vector<int16_t>* codes) {
    std::vector<int16_t> found;
    for (uint32_t w = 0; w < set.words.size(); ++w)
        for (uint64_t bits = set.words[w]; bits != 0; bits &= bits - 1)
            found.push_back(int16_t(int32_t(w * 64 + uint32_t(std::countr_zero(bits))) - 32768));
    std::vector<int16_t> merged;
    std::set_union(codes->begin(), codes->end(), found.begin(), found.end(),
                   std::back_inserter(merged));
    *codes = std::move(merged);
}

int16_t nearest_known_code(const std::vector<int16_t>& votes, const std::vector<int16_t>& codes) {
    const size_t bits = std::min<size_t>(votes.size(), 16);
    int16_t best = codes.front();
    int64_t best_total = INT64_MAX, best_changed = INT64_MAX;
    for (int16_t code : codes) {
        int64_t total = 0, changed = 0;
        for (size_t i = 0; i < bits; ++i) {
            int margin = vote_margin(votes[i], (uint16_t(code) >> i) & 1);
            total += margin;
            changed += margin != 0;
        }
        if (total < best_total || (total == best_total && changed < best_changed)) {
            best = code;
            best_total = total;
            best_changed = changed;
        }
    }
    return best;
}
