/*
 * Feeds made-up scores to the best-pass bookkeeping; the first test's models carry their pass
 * number as weight and maxel, so a restored model tells which pass it came from.
 */
#include "training/best_pass.h"

#include <gtest/gtest.h>

namespace {

committee_model model_with_weight(float w) {
    committee_model m;
    m.weights.assign(4, w);
    m.maxel = w;
    return m;
}

}  // namespace

TEST(BestPass, ABetterScoreWinsAndEqualsStayWithTheEarliest) {
    struct {
        int64_t pass, right;
        // Expected after the step: pass 3 ties pass 2 at 7 right, so `since` becomes 1, and pass
        // 4's 6 makes it 2.
        int64_t best, since;
    } steps[] = {
        {1, 5, 1, 0}, {2, 7, 2, 0}, {3, 7, 2, 1}, {4, 6, 2, 2}, {6, 8, 6, 0}, {8, 8, 6, 1},
    };
    best_pass best;
    for (const auto& s : steps) {
        note_validated_pass(best, s.pass, {s.right, 10}, model_with_weight(float(s.pass)), true);
        EXPECT_EQ(best.pass, s.best) << "after pass " << s.pass;
        EXPECT_EQ(best.since, s.since) << "after pass " << s.pass;
    }
    // The kept model is that of pass 6, not of the equal pass 8 after it.
    committee_model m = model_with_weight(9);
    restore_best(best, m);
    EXPECT_EQ(m.weights[3], 6.0f);
    EXPECT_EQ(m.maxel, 6.0f);
    EXPECT_EQ(m.passes, 6);
}

TEST(BestPass, ScoreOfNoneRightIsStillABest) {
    best_pass best;
    note_validated_pass(best, 3, {0, 10}, model_with_weight(1), false);
    EXPECT_EQ(best.pass, 3);
    EXPECT_TRUE(best.weights.empty());  // nothing copied without --keep-best
    // The first 0 won because no pass was noted yet; this one only ties.
    note_validated_pass(best, 4, {0, 10}, model_with_weight(1), false);
    EXPECT_EQ(best.pass, 3);
    EXPECT_EQ(best.since, 1);
}
