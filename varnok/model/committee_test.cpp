/*
 * Checks how committees are built, how they turn an image into votes and output bits, and how
 * their connections are counted. Tests that need a ready model get it from make_model, which also
 * checks the progress text; they may then overwrite chosen weights, and they size a response
 * before calling respond_to. The expected values rest on one layout: a TLU has rows * columns + 1
 * weights, and an image has as many elements.
 */
#include "model/committee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "io/file_test_support.h"
#include "model/run_error.h"
#include "model/test_support.h"
#include "training/run_settings.h"

namespace {

committee_model make_model(int16_t committees, int16_t rows, int16_t columns, int tlus) {
    committee_model m;
    m.committee_count = committees;
    m.row_count = rows;
    m.column_count = columns;
    std::string printed = capture([&](FILE* out) { build_committees(m, tlus, 0, out); });
    EXPECT_EQ(printed, "\ninitializing\n");
    return m;
}

}  // namespace

TEST(BuildCommittees, StartsEveryTluAtZeroThenOnes) {
    committee_model m = make_model(2, 2, 3, 3);
    ASSERT_EQ(m.element_count, 7);
    committee_response r;
    size_response(m, &r);
    for (size_t t = 0; t < 6; ++t) {
        EXPECT_EQ(weights_of(m, t), (std::vector<float>{0, 1, 1, 1, 1, 1, 1}));
    }
    // Of the 7 weights the first is 0 and the last is not counted, which leaves 5 for each of the
    // 2 * 3 TLUs.
    EXPECT_EQ(count_connections(m), 2 * 3 * 5);
    EXPECT_EQ(m.maxel, 0.0f);
}

TEST(BuildCommittees, ElementCountDoesNotWrapAndTooLargeAModelAborts) {
    committee_model m;
    m.committee_count = 1;
    m.row_count = 300;
    m.column_count = 300;
    std::string message;
    std::string printed = capture([&](FILE* out) {
        try {
            build_committees(m, 10, 1000000, out);
        } catch (const run_aborted& e) {
            message = e.what();
        }
    });
    // 300 * 300 + 1 is past the int16_t maximum of 32767; the count is set even though the build
    // then aborts, before the closing newline is printed.
    EXPECT_EQ(m.element_count, 90001);
    EXPECT_EQ(message, "not enough memory for the committees!");
    EXPECT_EQ(printed, "\ninitializing");
}

TEST(Signs, ZeroCountsAsPositive) {
    EXPECT_EQ(sign_of(0.0f), 1);
    EXPECT_EQ(sign_of(-0.0f), 1);
    EXPECT_EQ(sign_of(-1e-30f), -1);
    EXPECT_EQ(vote_sign(0), 1);
    EXPECT_EQ(vote_sign(-1), -1);
}

TEST(DotProduct, AddsInElementOrderRoundingEachStep) {
    // In order: (1e8 + 1) rounds back to 1e8, then - 1e8 gives 0; another order gives 1.
    float a[] = {1e8f, 1.0f, -1e8f};
    float b[] = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(dot_product(a, b, 3), 0.0f);
    float c[] = {-1e8f, 1e8f, 1.0f};
    EXPECT_EQ(dot_product(c, b, 3), 1.0f);
}

TEST(Respond, MajorityVoteWithTiesGivingZero) {
    committee_model m = make_model(1, 1, 2, 4);
    // TLU sums 2, -1, 0, -3: signs +, -, +, - make a tie of 0.
    float ws[4][3] = {{2, 0, 1}, {-1, 0, 1}, {0, 5, 1}, {-3, 0, 1}};
    for (size_t t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) weight(m, t, k) = ws[t][k];
    committee_response r;
    size_response(m, &r);
    const std::vector<float> image = {1, 0, 0};
    respond_to(m, r, image.data());
    EXPECT_EQ(std::vector<float>(r.sums.begin(), r.sums.begin() + 4),
              (std::vector<float>{2, -1, 0, -3}));
    // The third TLU's sum of 0 votes +1, so two votes of each sign cancel; a tied committee gives
    // bit 0, although a single zero sum counts as positive.
    EXPECT_EQ(r.votes[0], 0);
    EXPECT_EQ(r.output_bits[0], 0);
    weight(m, 3, 0) = 1;  // now three votes of +1
    respond_to(m, r, image.data());
    EXPECT_EQ(r.votes[0], 2);
    EXPECT_EQ(r.output_bits[0], 1);
}

TEST(Respond, NonNegativeImagesGiveBitOneBeforeAnyCorrection) {
    committee_model m = make_model(3, 2, 2, 3);
    committee_response r;
    size_response(m, &r);
    // With starting weights 0, 1, 1, 1, 1 each sum is 3 + 0 + 1 + 0 = 4, so all three TLUs of a
    // committee vote +1.
    const std::vector<float> image = {0, 3, 0, 1, 0};
    respond_to(m, r, image.data());
    EXPECT_EQ(r.output_bits, (std::vector<int16_t>{1, 1, 1}));
    EXPECT_EQ(r.votes, (std::vector<int16_t>{3, 3, 3}));
}

TEST(CountConnections, CountsNonZeroWeightsButNotTheLast) {
    committee_model m = make_model(1, 1, 3, 2);
    weight(m, 0, 0) = 2;  // counted now
    weight(m, 1, 2) = 0;  // no longer counted
    weight(m, 1, 3) = 0;  // the last weight is never looked at
    // TLU 0 holds 2, 1, 1 before its last weight and TLU 1 holds 0, 1, 0.
    EXPECT_EQ(count_connections(m), 3 + 1);
}

TEST(CountConnections, CountsAsAWeightByWeightLoopOnManyShapes) {
    std::mt19937 rng(7);
    // -0.0f equals zero and is not counted, while the denormal 1e-45f and NaN compare unequal to
    // zero and are.
    const float odd[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e-45f, std::nanf("")};
    // Zero columns leave one element, the last, so that shape must count 0.
    struct {
        int16_t committees, columns;
        int tlus;
    } shapes[] = {{1, 1, 1}, {1, 0, 3}, {4, 49, 31}, {3, 7, 17}, {2, 5, 8}};
    for (const auto& s : shapes) {
        committee_model m = make_model(s.committees, 1, s.columns, s.tlus);
        int64_t want = 0;
        for (size_t t = 0; t < m.tlu_total; ++t)
            for (int32_t k = 0; k < m.element_count; ++k) {
                float w = odd[rng() % 6];
                weight(m, t, k) = w;
                want += k + 1 < m.element_count && w != 0;
            }
        EXPECT_EQ(count_connections(m), want) << s.committees << "x" << s.columns << "x" << s.tlus;
    }
}
