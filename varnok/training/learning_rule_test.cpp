#include "training/learning_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "training/training_fixture.h"

TEST_F(Training, CoefficientOfEachMethodOnHandComputedNumbers) {
    build(1, 2, 1);
    model_.pattern_norm_sq = 2;
    struct {
        int16_t increment;
        bool absolute;
        float lambda;
        float sum;
        float want;
    } cases[] = {
        {3, false, 0, -2.5f, -3},       // fixed increment: sign of s times increment
        {3, false, 0, 0.0f, 3},         // a sum of 0 has sign +1
        {0, true, 0, 7.0f, 4},          // absolute: trunc(7 / 2) + 1
        {0, true, 0, -7.0f, -4},        // trunc(-3.5) = -3, minus 1
        {0, true, 0, 1.0f, 1},          // trunc(0.5) = 0, plus 1
        {0, false, 1.5f, 3.0f, 2.25f},  // fractional: 3 * 1.5 / 2
        {2, true, 0.5f, 7.0f, 2},       // fixed increment comes first
        {0, true, 0.5f, 7.0f, 4},       // then absolute
        {-2, false, 0, 1.0f, -2},       // a negative increment is still a method
    };
    for (const auto& c : cases) {
        settings_.increment = c.increment;
        settings_.absolute = c.absolute;
        settings_.lambda = c.lambda;
        set_sums(0, {c.sum}, 1);
        EXPECT_EQ(coefficient(0, 0), c.want) << c.increment << c.absolute << c.lambda << c.sum;
    }
}

TEST_F(Training, FractionalMultipliesBeforeDividing) {
    build(1, 1, 1);
    settings_.lambda = 0.1f;
    model_.pattern_norm_sq = 3;
    set_sums(0, {7}, 1);
    EXPECT_EQ(coefficient(0, 0), 7.0f * 0.1f / 3.0f);
}

TEST_F(Training, AllZeroImageGivesCoefficientZeroForDividingMethods) {
    build(1, 2, 1);
    model_.pattern_norm_sq = 0;
    set_sums(0, {0}, 1);
    settings_.absolute = true;
    EXPECT_EQ(coefficient(0, 0), 0.0f);
    settings_.absolute = false;
    settings_.lambda = 2;
    EXPECT_EQ(coefficient(0, 0), 0.0f);
}

TEST_F(Training, NoMethodAborts) {
    build(1, 1, 1);
    std::string message;
    try {
        correction_coefficient(correction_method{}, 0, 1);
    } catch (const run_aborted& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "No correction method specified.");
}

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
        model_ = committee_model{};
        state_ = training_state{};
        build(1, 3, 2);
        settings_.log_level = c.level;
        settings_.increment = 2;
        model_.pattern = {-1, 0, 2, 0};
        set_sums(0, {-1, 5}, 0);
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
        model_.pattern = {-1, 0, 2, 0};
        set_sums(0, {-1, 5}, 0);
        size_t fresh = 0;
        std::string log = logged([&](trainer& t) {
            t.batch.columns.assign(size_t(model_.element_count - 1) * batch_images, 1.0f);
            t.batch.count = 2;
            t.batch.next = 1;
            correct_tlu(t, 0, 1, true);
            fresh = t.batch.fresh.size();
        });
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

TEST(NewMaxima, EachMagnitudeAboveAllBeforeItInElementOrder) {
    struct {
        std::vector<float> weights;
        float from;
        std::vector<float> steps;
    } cases[] = {
        {{2, -3, 1, 3, -4}, 0, {2, 3, 4}},
        {{2, -3, 1, 3, -4}, 3, {4}},
        {{1, 1, 1}, 1, {}},  // equal is no new maximum
        {{NAN, -5, INFINITY}, 0, {5, INFINITY}},
    };
    for (const auto& c : cases) {
        std::vector<float> steps{99};  // cleared first
        new_maxima(c.weights.data(), 1, int32_t(c.weights.size()), c.from, &steps);
        EXPECT_EQ(steps, c.steps) << c.from;
    }
}

TEST_F(Training, ChooseTluTakesTheVoterWithTheCommitteeNearestZero) {
    build(1, 1, 5);
    struct {
        std::vector<float> sums;
        int16_t vote;
        int want;
    } cases[] = {
        {{3, -0.5f, 1, 1, -2}, 1, 2},   // +1 voters 3, 1, 1: lowest index among equals
        {{3, -0.5f, 1, 1, -2}, -1, 1},  // -1 voters -0.5, -2
        {{0, -1, -1, -1, 2}, 0, 0},     // a vote of 0 counts as positive; sum 0 votes +1
        {{-1, -1, -1, -1, -1}, 3, 0},   // nobody qualifies: TLU 0
        {{1e26f, 1e26f, 1e26f, 1e26f, 1e26f}, 5, 0},  // nothing below 1e25
    };
    for (const auto& c : cases) {
        set_sums(0, c.sums, c.vote);
        EXPECT_EQ(choose_tlu(model_, 0), c.want);
    }
}

TEST_F(Training, PositiveVoteGivesEveryCorrectionToTheSameTlu) {
    build(1, 1, 3);
    settings_.increment = 1;
    model_.pattern = {1, 0};
    set_sums(0, {2, 1, 3}, 3);  // n = 3 / 2 + 1 = 2
    logged([](trainer& t) { correct_committee(t, 0); });
    EXPECT_EQ(state_.adjustments, 2);
    EXPECT_EQ(weights_of(1), (std::vector<float>{-2, 1}));
    EXPECT_EQ(weights_of(0), (std::vector<float>{0, 1}));
    EXPECT_EQ(std::vector<float>(model_.sums.begin(), model_.sums.begin() + 3),
              (std::vector<float>{2, 1, 3}));
}

TEST_F(Training, NegativeVoteMovesOnToTheNextTlu) {
    build(1, 1, 3);
    settings_.increment = 1;
    model_.pattern = {1, 0};
    set_sums(0, {-2, -1, -3}, -3);
    logged([](trainer& t) { correct_committee(t, 0); });
    EXPECT_EQ(state_.adjustments, 2);
    EXPECT_EQ(weights_of(1), (std::vector<float>{1, 1}));
    EXPECT_EQ(weights_of(0), (std::vector<float>{1, 1}));
    EXPECT_EQ(weights_of(2), (std::vector<float>{0, 1}));
    EXPECT_EQ(std::vector<float>(model_.sums.begin(), model_.sums.begin() + 3),
              (std::vector<float>{2, 1, -3}));
}

TEST_F(Training, TiedVoteOfFourTlusCorrectsOnePositiveVoter) {
    build(1, 1, 4);
    settings_.increment = 1;
    model_.pattern = {1, 0};
    model_.desired_bits = {1};
    set_sums(0, {-1, 0.5f, 2, -3}, 0);
    model_.output_bits = {0};
    logged([](trainer& t) { check_pattern(t); });
    EXPECT_EQ(state_.adjustments, 1);
    EXPECT_EQ(weights_of(1), (std::vector<float>{-1, 1}));  // moves toward -1
}

TEST_F(Training, CorrectCommitteeChoosesAsChooseTluWouldAtEveryRepetition) {
    std::mt19937 rng(5);
    const float specials[] = {0.0f, -0.0f, 1e30f, -1e30f, std::nanf(""), 2.0f, -2.0f};
    for (int tlus : {1, 2, 3, 4, 5, 31, 64}) {
        for (int trial = 0; trial < 40; ++trial) {
            model_ = committee_model{};
            state_ = training_state{};
            build(1, 1, tlus);
            settings_.increment = 1;
            model_.pattern = {1, 0};
            std::vector<float> sums(tlus);
            int vote = 0;
            for (float& s : sums) {
                s = rng() % 3 == 0 ? specials[rng() % 7] : float(int(rng() % 9) - 4);
                vote += sign_of(s);
            }
            set_sums(0, sums, static_cast<int16_t>(vote));
            // What the repetitions of choose_tlu give, step by step.
            std::vector<size_t> want;
            committee_model copy = model_;
            for (int r = 0; r < std::abs(vote / 2) + 1; ++r) {
                int j = choose_tlu(copy, 0);
                want.push_back(j);
                copy.sums[j] = copy.sums[j] * static_cast<float>(sign_of(copy.sums[j]));
            }
            std::vector<size_t> corrected;
            logged([&](trainer& t) {
                correct_committee(t, 0);
                corrected = t.batch.corrected;
            });
            EXPECT_EQ(corrected, want) << tlus << " TLUs, vote " << vote;
            EXPECT_EQ(std::memcmp(model_.sums.data(), copy.sums.data(), tlus * sizeof(float)), 0);
        }
    }
}
