/*
 * Scores each word in turn against the votes and keeps the best so far.
 */
#include "nearest_word.h"

#include <algorithm>

size_t nearest_word(const std::vector<int16_t>& votes, const std::vector<int16_t>& words) {
    const size_t bits = std::min<size_t>(votes.size(), 16);
    size_t best = 0;
    int64_t best_total = INT64_MAX, best_changed = INT64_MAX;
    for (size_t w = 0; w < words.size(); ++w) {
        int64_t total = 0, changed = 0;
        for (size_t i = 0; i < bits; ++i) {
            int margin = vote_margin(votes[i], (uint16_t(words[w]) >> i) & 1);
            total += margin;
            changed += margin != 0;
        }
        // Strict comparisons leave the earlier word in place on a full tie: votes 2, -1 give words
        // 00 and 11 total 1 and one change each, so index 0 stays.
        if (total < best_total || (total == best_total && changed < best_changed)) {
            best = w;
            best_total = total;
            best_changed = changed;
        }
    }
    return best;
}
