/*
 * Runs single corrections and whole committees on models of one committee, small enough to work
 * out by hand. Each test sets the image, sums and vote directly, so no answer is computed first,
 * then makes the correction inside logged, which hands over the trainer and returns the log text.
 * The moved weights, the recorded sums and the counts are then compared with exact values. A fixed
 * increment makes each coefficient just the sum's sign times the increment, so the image's norm
 * plays no part.
 */
#include "training/record_step.h"

#include <gtest/gtest.h>

#include <vector>

#include "training/training_fixture.h"

TEST_F(Training, CorrectTluMovesAgainstThePatternAndLogsByLevel) {
    struct {
        int16_t level;
        const char* log;
    } cases[] = {
        {0, ""},
        {1, "\nmaxel=2.000000\nmaxel=3.000000"},
        {-1, "\nmaxel=2.000000\nmaxel=3.000000"},
        {2, "\nmaxel=2.000000\nmaxel=3.000000"},
        {3, "\nmaxel=2.000000\nmaxel=3.000000\n\tcom=0\tlu=1\tlambda=2"},
    };
    for (const auto& c : cases) {
        // A maxel of 3 left from the case before would hide both maxima, and adjustments would go
        // on counting.
        model_ = committee_model{};
        state_ = training_state{};
        build(1, 3, 2);
        settings_.log_level = c.level;
        settings_.increment = 2;
        image_ = {-1, 0, 2, 0};
        set_sums(0, {-1, 5}, 0);
        // The sum 5 gives c = +2. The magnitudes after the move are 2, 1, 3, 1, so only 2 and 3
        // are new maxima.
        EXPECT_EQ(logged([](trainer& t) { correct_tlu(t, 0, 1); }), c.log) << c.level;
        // 0,1,1,1 - 2 * (-1,0,2,0)
        EXPECT_EQ(weights_of(1), (std::vector<float>{2, 1, -3, 1}));
        EXPECT_EQ(weights_of(0), (std::vector<float>{0, 1, 1, 1}));
        EXPECT_EQ(model_.maxel, 3.0f);
        EXPECT_EQ(state_.adjustments, 1);
    }
}

// With records ahead in the batch the last correction of a TLU forms their sums in the same
// sweep, at every log level: the weights, maxel and its log lines are those of the plain move.
TEST_F(Training, CorrectTluFormingTheSumsAheadLogsAsThePlainMove) {
    for (int16_t level : {0, 1, 3}) {
        model_ = committee_model{};
        state_ = training_state{};
        build(1, 3, 2);
        settings_.log_level = level;
        settings_.increment = 2;
        image_ = {-1, 0, 2, 0};
        set_sums(0, {-1, 5}, 0);
        size_t fresh = 0;
        std::string log = logged([&](trainer& t) {
            t.batch.columns.assign(size_t(model_.element_count - 1) * batch_images, 1.0f);
            t.batch.count = 2;
            // A record still ahead (next below count), together with last = true, selects
            // correct_and_sum; otherwise the plain move would run.
            t.batch.next = 1;
            correct_tlu(t, 0, 1, true);
            fresh = t.batch.fresh.size();
        });
        // One fresh entry proves the combined sweep ran; the other checks would pass on the plain
        // move too.
        EXPECT_EQ(fresh, 1u) << level;
        const char* want = level == 0 ? ""
                           : level == 1
                               ? "\nmaxel=2.000000\nmaxel=3.000000"
                               : "\nmaxel=2.000000\nmaxel=3.000000\n\tcom=0\tlu=1\tlambda=2";
        EXPECT_EQ(log, want) << level;
        EXPECT_EQ(weights_of(1), (std::vector<float>{2, 1, -3, 1}));
        EXPECT_EQ(model_.maxel, 3.0f);
    }
}

TEST_F(Training, PositiveVoteGivesEveryCorrectionToTheSameTlu) {
    build(1, 1, 3);
    settings_.increment = 1;
    image_ = {1, 0};
    // TLU 1 is nearest 0, and its positive sum is unchanged by corrected_sum, so it is chosen
    // twice: 0 - 1 - 1 = -2.
    set_sums(0, {2, 1, 3}, 3);  // n = 3 / 2 + 1 = 2
    logged([](trainer& t) { correct_committee(t, 0); });
    EXPECT_EQ(state_.adjustments, 2);
    EXPECT_EQ(weights_of(1), (std::vector<float>{-2, 1}));
    EXPECT_EQ(weights_of(0), (std::vector<float>{0, 1}));
    EXPECT_EQ(std::vector<float>(response_.sums.begin(), response_.sums.begin() + 3),
              (std::vector<float>{2, 1, 3}));
}

TEST_F(Training, NegativeVoteMovesOnToTheNextTlu) {
    build(1, 1, 3);
    settings_.increment = 1;
    image_ = {1, 0};
    // Again two corrections, each with c = -1: TLU 1 first, then TLU 0, as a corrected sum turns
    // positive and leaves the choice.
    set_sums(0, {-2, -1, -3}, -3);
    logged([](trainer& t) { correct_committee(t, 0); });
    EXPECT_EQ(state_.adjustments, 2);
    EXPECT_EQ(weights_of(1), (std::vector<float>{1, 1}));
    EXPECT_EQ(weights_of(0), (std::vector<float>{1, 1}));
    EXPECT_EQ(weights_of(2), (std::vector<float>{0, 1}));
    EXPECT_EQ(std::vector<float>(response_.sums.begin(), response_.sums.begin() + 3),
              (std::vector<float>{2, 1, -3}));
}

TEST_F(Training, TiedVoteOfFourTlusCorrectsOnePositiveVoter) {
    build(1, 1, 4);
    settings_.increment = 1;
    image_ = {1, 0};
    response_.desired_bits = {1};
    set_sums(0, {-1, 0.5f, 2, -3}, 0);
    // check_pattern compares only the bits, so this mismatch alone triggers the correction. The
    // vote of 0 counts as positive and gives 0 / 2 + 1 = 1 correction, to the +1 voter nearest 0.
    response_.output_bits = {0};
    logged([](trainer& t) { check_pattern(t); });
    EXPECT_EQ(state_.adjustments, 1);
    EXPECT_EQ(weights_of(1), (std::vector<float>{-1, 1}));  // moves toward -1
}
