#include "training/learning_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "model/run_error.h"

namespace {

// One committee of `tlus` TLUs over images of 1 x 1, with the sums and vote a test gives it.
class LearningRule : public testing::Test {
  protected:
    void build(int16_t committees, int16_t columns, int tlus) {
        model_.committee_count = committees;
        model_.row_count = 1;
        model_.column_count = columns;
        ASSERT_TRUE(size_committees(model_, tlus, 0));
        size_response(model_, &response_);
    }
    void set_sums(int committee, std::vector<float> sums, int16_t vote) {
        for (size_t j = 0; j < sums.size(); ++j)
            response_.sums[tlu_index(model_, committee, static_cast<int>(j))] = sums[j];
        response_.votes[committee] = vote;
    }
    committee_model model_;
    committee_response response_;
};

}  // namespace

TEST(CorrectionCoefficient, CoefficientOfEachMethodOnHandComputedNumbers) {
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
        const correction_method method{c.increment, c.absolute, c.lambda};
        EXPECT_EQ(correction_coefficient(method, c.sum, 2), c.want)
            << c.increment << c.absolute << c.lambda << c.sum;
    }
}

TEST(CorrectionCoefficient, ShrinkScalesThePassesCorrectionsOfEveryMethod) {
    struct {
        int64_t shrink, pass;
        float scale;
    } scales[] = {
        {0, 1, 1},    {0, 50, 1},    // off
        {1, 1, 1},    {1, 2, 0.5f},  // P / (P + n - 1)
        {3, 4, 0.5f}, {3, 7, 1 / 3.0f}, {2147483647, 2, float(2147483647.0 / 2147483648.0)},
    };
    for (const auto& c : scales)
        EXPECT_EQ(shrink_scale(c.shrink, c.pass), c.scale) << c.shrink << " " << c.pass;
    struct {
        correction_method method;
        float sum, want;
    } cases[] = {
        {{3, false, 0, 0.5f}, -2.5f, -1.5f},       // fixed increment, no longer a whole number
        {{0, true, 0, 0.5f}, 7.0f, 2},             // absolute: (trunc(7 / 2) + 1) / 2
        {{0, false, 1.5f, 0.25f}, 3.0f, 0.5625f},  // fractional
        {{0, true, 0, 1}, -7.0f, -4},              // a scale of 1 is the method alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(correction_coefficient(c.method, c.sum, 2), c.want) << c.sum;
}

TEST(CorrectionCoefficient, FractionalMultipliesBeforeDividing) {
    EXPECT_EQ(correction_coefficient({0, false, 0.1f}, 7, 3), 7.0f * 0.1f / 3.0f);
}

TEST(CorrectionCoefficient, AllZeroImageGivesCoefficientZeroForDividingMethods) {
    EXPECT_EQ(correction_coefficient({0, true, 0}, 0, 0), 0.0f);
    EXPECT_EQ(correction_coefficient({0, false, 2}, 0, 0), 0.0f);
}

TEST(CorrectionCoefficient, NoMethodAborts) {
    std::string message;
    try {
        correction_coefficient(correction_method{}, 0, 1);
    } catch (const run_aborted& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "No correction method specified.");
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

TEST_F(LearningRule, ChooseTluTakesTheVoterWithTheCommitteeNearestZero) {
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
        EXPECT_EQ(choose_tlu(model_, response_, 0), c.want);
    }
}

TEST_F(LearningRule, PlannedCorrectionsAreChooseTlusAtEveryRepetition) {
    std::mt19937 rng(5);
    const float specials[] = {0.0f, -0.0f, 1e30f, -1e30f, std::nanf(""), 2.0f, -2.0f};
    for (int tlus : {1, 2, 3, 4, 5, 31, 64}) {
        for (int trial = 0; trial < 40; ++trial) {
            model_ = committee_model{};
            build(1, 1, tlus);
            std::vector<float> sums(tlus);
            int vote = 0;
            for (float& s : sums) {
                s = rng() % 3 == 0 ? specials[rng() % 7] : float(int(rng() % 9) - 4);
                vote += sign_of(s);
            }
            set_sums(0, sums, static_cast<int16_t>(vote));
            // What the repetitions of choose_tlu give, step by step.
            std::vector<size_t> want;
            committee_response copy = response_;
            for (int r = 0; r < std::abs(vote / 2) + 1; ++r) {
                int j = choose_tlu(model_, copy, 0);
                want.push_back(j);
                copy.sums[j] = copy.sums[j] * static_cast<float>(sign_of(copy.sums[j]));
            }
            std::vector<int> order;
            std::vector<correction_step> steps;
            plan_corrections(model_, response_, 0, &order, &steps);
            std::vector<size_t> planned;
            for (size_t r = 0; r < steps.size(); ++r) {
                planned.push_back(size_t(steps[r].tlu));
                float& s = response_.sums[size_t(steps[r].tlu)];
                s = corrected_sum(s);
                // `last` tells that no later correction moves the same TLU.
                bool again = false;
                for (size_t q = r + 1; q < steps.size(); ++q) again |= steps[q].tlu == steps[r].tlu;
                EXPECT_EQ(steps[r].last, !again)
                    << tlus << " TLUs, vote " << vote << ", step " << r;
            }
            EXPECT_EQ(planned, want) << tlus << " TLUs, vote " << vote;
            EXPECT_EQ(std::memcmp(response_.sums.data(), copy.sums.data(), tlus * sizeof(float)),
                      0);
        }
    }
}

TEST_F(LearningRule, MarginCorrectionsTurnTheVotersAgainstARightBitNearestZeroFirst) {
    build(1, 1, 5);
    struct {
        std::vector<float> sums;
        int16_t vote, desired;
        int margin;
        std::vector<int> want;
    } cases[] = {
        {{1, 2, 3, 4, 5}, 5, 1, 5, {}},             // wins by the margin already
        {{1, -2, 3, -0.5f, 4}, 1, 1, 3, {3}},       // one turned: 1 + 2 reaches 3
        {{1, -2, 3, -0.5f, 4}, 1, 1, 4, {3, 1}},    // 4 - 1 wants two
        {{-1, 2, -3, 0.5f, -4}, -1, 0, 5, {3, 1}},  // bit 0: the +1 voters are against it
        {{0, -1, -1, -1, -1}, -3, 0, 5, {0}},       // a sum of 0 votes +1
        {{-1, -1, 1, 1, 1}, 1, 1, 3, {0}},          // equals: the lower index
        {{1, 1, 1, 1, -1}, 3, 1, 9, {4}},           // fewer against than wanted: all of them
        {{-1, -1, -1, -1, -1}, -5, 0, 32767, {}},   // none against
    };
    std::vector<int> order;
    std::vector<correction_step> steps;
    for (const auto& c : cases) {
        set_sums(0, c.sums, c.vote);
        response_.desired_bits[0] = c.desired;
        plan_margin_corrections(model_, response_, 0, c.margin, &order, &steps);
        std::vector<int> tlus;
        for (const correction_step& s : steps) {
            tlus.push_back(s.tlu);
            EXPECT_TRUE(s.last);  // each TLU once
        }
        EXPECT_EQ(tlus, c.want) << c.vote << " " << c.margin;
    }
}
