/*
 * Checks the forward pass, the deltas and whole training steps against values that can be worked
 * out by hand. The fixture builds a network with the real routines; most tests then overwrite the
 * random weights, so that the expected numbers follow from a few known links.
 */
#include "propagation.h"

#include <gtest/gtest.h>

namespace {

class Propagation : public ::testing::Test {
  protected:
    void SetUp() override {
        build_units(units_, propagation_routines, memory_);
        build_links(units_, rng_, memory_);
    }
    void TearDown() override { release_network(units_); }

    // Changes the weights but not last_change, so it gives a clean start only before any training
    // step has left momentum behind.
    void set_all_weights(double w) {
        for (unit_record* u : units_)
            for (link_record* l = u->in_links; l; l = l->next_in) l->weight = w;
    }
    // Returns null when the two units are not joined; the tests dereference the result directly,
    // so they must name an existing link.
    link_record* link(int from, int to) {
        for (link_record* l = units_[to]->in_links; l; l = l->next_in)
            if (l->from_unit == from) return l;
        return nullptr;
    }

    unit_table units_{};
    random_state rng_;
    record_allowance memory_;
    training_state training_;
};

TEST_F(Propagation, ZeroWeightsGiveOneHalfEverywhere) {
    set_all_weights(0.0);
    for (int p = 0; p < training_pattern_count; ++p) {
        set_inputs(units_, training_, p);
        forward_pass(units_);
        for (int n = first_hidden; n <= last_output; ++n) EXPECT_EQ(units_[n]->output, 0.5);
        // The targets are 0.9 or 0.1, so each of the seven outputs is off by 0.4: 7 x 0.16 / 2 =
        // 0.56 for any pattern.
        EXPECT_DOUBLE_EQ(pattern_error(p, units_), 0.56);
    }
}

TEST_F(Propagation, SetInputsCopiesTheRow) {
    set_inputs(units_, training_, 1);
    const double grandma[] = {0, 1, 0, 1, 1, 0};
    for (int k = 0; k < input_count; ++k) EXPECT_EQ(units_[k]->output, grandma[k]);
}

TEST_F(Propagation, LogisticSaturatesInsteadOfFailing) {
    struct Case {
        double bias_weight, output;
    };
    const Case cases[] = {{-1000.0, 0.0}, {1000.0, 1.0}, {0.0, 0.5}};
    set_all_weights(0.0);
    for (const Case& c : cases) {
        // With the other weights at zero, unit 9's sum is this weight alone. exp(1000) overflows
        // to infinity and gives exactly 0, exp(-1000) underflows to 0 and gives exactly 1, so
        // EXPECT_EQ is fit here.
        link(bias_unit, 9)->weight = c.bias_weight;
        forward_pass(units_);
        EXPECT_EQ(units_[9]->output, c.output) << c.bias_weight;
    }
}

TEST_F(Propagation, OutputDeltaVanishesAtTargetAndAtTheBounds) {
    // Unit 9 wants 0.9 for the Wolf.
    for (double o : {0.9, 0.0, 1.0}) {
        // Each of the three values makes one factor of o * (t - o) * (1 - o) zero.
        units_[9]->output = o;
        output_delta(units_, 9, 0);
        EXPECT_EQ(units_[9]->delta, 0.0) << o;
    }
    units_[9]->output = 0.5;
    output_delta(units_, 9, 0);
    EXPECT_DOUBLE_EQ(units_[9]->delta, 0.1);
}

TEST_F(Propagation, HiddenDeltaIsZeroWhenNothingDownstreamErrs) {
    for (int o = first_output; o <= last_output; ++o) units_[o]->delta = 0.0;
    units_[7]->output = 0.3;
    hidden_delta(units_, 7, 0);
    EXPECT_EQ(units_[7]->delta, 0.0);

    // The other output deltas are still 0, so the link from 7 to 12 alone contributes. The pattern
    // argument differs from the call above because hidden_delta ignores it.
    units_[12]->delta = 0.5;
    link(7, 12)->weight = 0.4;
    hidden_delta(units_, 7, 2);
    EXPECT_DOUBLE_EQ(units_[7]->delta, 0.21 * 0.2);  // o (1 - o) = 0.21, delta * weight = 0.2
}

TEST_F(Propagation, FirstStepsFromZeroWeightsByHand) {
    set_all_weights(0.0);
    train_step(units_, training_, false);  // Wolf: outputs 0.5, deltas +-0.1, hidden 0
    for (int k = 0; k < output_count; ++k) {
        double delta = target_patterns[0][k] > 0.5 ? 0.1 : -0.1;
        EXPECT_DOUBLE_EQ(units_[9 + k]->delta, delta);
        // The bias puts out 1, so its link changes by the full delta * 0.2 = 0.02 in size; a
        // hidden unit puts out 0.5 and its link changes by half that.
        EXPECT_DOUBLE_EQ(link(bias_unit, 9 + k)->weight, delta * 0.2);
        EXPECT_DOUBLE_EQ(link(6, 9 + k)->weight, delta * 0.2 * 0.5);
        EXPECT_EQ(link(6, 9 + k)->last_change, link(6, 9 + k)->weight);
    }
    for (int h = first_hidden; h <= last_hidden; ++h) {
        EXPECT_EQ(units_[h]->delta, 0.0);  // used the weights from before the update
        for (link_record* l = units_[h]->in_links; l; l = l->next_in) EXPECT_EQ(l->weight, 0.0);
    }

    // Grandma: unit 9 sums 3 x 0.5 x 0.01 + 0.02 = 0.035, so o = 1 / (exp(-0.035) + 1)
    // = 0.5087491068802403 and, wanting 0.1, delta = o (0.1 - o)(1 - o) = -0.10215598825482185.
    // The bias link changes by delta x 0.2 plus 0.9 of the Wolf's change of 0.02.
    train_step(units_, training_, false);
    EXPECT_NEAR(units_[9]->output, 0.5087491068802403, 1e-15);
    EXPECT_NEAR(units_[9]->delta, -0.10215598825482185, 1e-15);
    // -0.102156 x 0.2 + 0.9 x 0.02 = -0.020431 + 0.018 = -0.002431, and the weight becomes 0.02 -
    // 0.002431 = 0.017569.
    EXPECT_NEAR(link(bias_unit, 9)->last_change, -0.0024311976509643687, 1e-15);
    EXPECT_NEAR(link(bias_unit, 9)->weight, 0.01756880234903563, 1e-15);
}

TEST_F(Propagation, StepsCycleThroughThePatternsAndRecordOnRequest) {
    EXPECT_EQ(training_.current_pattern, 0);
    train_step(units_, training_, false);
    // Still the initial zero, since this step was told not to record.
    EXPECT_EQ(training_.pattern_errors[0], 0.0);
    EXPECT_EQ(training_.current_pattern, 1);

    // Rehearses the forward half of the coming step. It moves no weights, so train_step must
    // arrive at exactly the same error.
    set_inputs(units_, training_, 1);
    forward_pass(units_);
    double expected = pattern_error(1, units_);
    train_step(units_, training_, true);
    EXPECT_EQ(training_.pattern_errors[1], expected);  // measured before the change
    EXPECT_EQ(training_.current_pattern, 2);

    // Two steps are already done, so this brings the total to 250, and 250 % 3 is 1.
    for (int i = 2; i < 250; ++i) train_step(units_, training_, false);
    EXPECT_EQ(training_.current_pattern, 1);
}

}  // namespace
