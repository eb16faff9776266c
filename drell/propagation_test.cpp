#include "propagation.h"

#include <gtest/gtest.h>

namespace {

class PropagationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        build_units(units);
        build_links(units, rng);
    }
    void TearDown() override { release_network(units); }

    void set_all_weights(double w) {
        for (unit_record* u : units)
            for (link_record* l = u->in_links; l; l = l->next_in) l->weight = w;
    }
    link_record* link(int from, int to) {
        for (link_record* l = units[to]->in_links; l; l = l->next_in)
            if (l->from_unit == from) return l;
        return nullptr;
    }

    unit_table units{};
    random_state rng;
    training_state training;
};

TEST_F(PropagationTest, ZeroWeightsGiveOneHalfEverywhere) {
    set_all_weights(0.0);
    for (int p = 0; p < training_pattern_count; ++p) {
        set_inputs(units, training, p);
        forward_pass(units);
        for (int n = first_hidden; n <= last_output; ++n) EXPECT_EQ(units[n]->output, 0.5);
        EXPECT_DOUBLE_EQ(pattern_error(p, units), 0.56);
    }
}

TEST_F(PropagationTest, SetInputsCopiesTheRow) {
    set_inputs(units, training, 1);
    const double grandma[] = {0, 1, 0, 1, 1, 0};
    for (int k = 0; k < input_count; ++k) EXPECT_EQ(units[k]->output, grandma[k]);
}

TEST_F(PropagationTest, LogisticSaturatesInsteadOfFailing) {
    struct Case {
        double bias_weight, output;
    };
    const Case cases[] = {{-1000.0, 0.0}, {1000.0, 1.0}, {0.0, 0.5}};
    set_all_weights(0.0);
    for (const Case& c : cases) {
        link(bias_unit, 9)->weight = c.bias_weight;
        forward_pass(units);
        EXPECT_EQ(units[9]->output, c.output) << c.bias_weight;
    }
}

TEST_F(PropagationTest, OutputDeltaVanishesAtTargetAndAtTheBounds) {
    // Unit 9 wants 0.9 for the Wolf.
    for (double o : {0.9, 0.0, 1.0}) {
        units[9]->output = o;
        output_delta(units, 9, 0);
        EXPECT_EQ(units[9]->delta, 0.0) << o;
    }
    units[9]->output = 0.5;
    output_delta(units, 9, 0);
    EXPECT_DOUBLE_EQ(units[9]->delta, 0.1);
}

TEST_F(PropagationTest, HiddenDeltaIsZeroWhenNothingDownstreamErrs) {
    for (int o = first_output; o <= last_output; ++o) units[o]->delta = 0.0;
    units[7]->output = 0.3;
    hidden_delta(units, 7, 0);
    EXPECT_EQ(units[7]->delta, 0.0);

    units[12]->delta = 0.5;
    hidden_delta(units, 7, 2);
    EXPECT_EQ(units[7]->delta, (0.3 * (1.0 - 0.3)) * (0.5 * link(7, 12)->weight));
}

TEST_F(PropagationTest, FirstStepsFromZeroWeightsByHand) {
    set_all_weights(0.0);
    train_step(units, training, false);  // Wolf: outputs 0.5, deltas +-0.1, hidden 0
    for (int k = 0; k < output_count; ++k) {
        double delta = target_patterns[0][k] > 0.5 ? 0.1 : -0.1;
        EXPECT_DOUBLE_EQ(units[9 + k]->delta, delta);
        EXPECT_DOUBLE_EQ(link(bias_unit, 9 + k)->weight, delta * 0.2);
        EXPECT_DOUBLE_EQ(link(6, 9 + k)->weight, delta * 0.2 * 0.5);
        EXPECT_EQ(link(6, 9 + k)->last_change, link(6, 9 + k)->weight);
    }
    for (int h = first_hidden; h <= last_hidden; ++h) {
        EXPECT_EQ(units[h]->delta, 0.0);  // used the weights from before the update
        for (link_record* l = units[h]->in_links; l; l = l->next_in) EXPECT_EQ(l->weight, 0.0);
    }

    // Grandma: the momentum of the Wolf's change joins the new one.
    double before = link(bias_unit, 9)->weight;
    double last = link(bias_unit, 9)->last_change;
    train_step(units, training, false);
    double o = units[9]->output;
    double delta = (o * (0.1 - o)) * (1.0 - o);
    EXPECT_EQ(link(bias_unit, 9)->last_change, (delta * 0.2) * 1.0 + last * 0.9);
    EXPECT_EQ(link(bias_unit, 9)->weight, before + link(bias_unit, 9)->last_change);
}

TEST_F(PropagationTest, StepsCycleThroughThePatternsAndRecordOnRequest) {
    EXPECT_EQ(training.current_pattern, 0);
    train_step(units, training, false);
    EXPECT_EQ(training.pattern_errors[0], 0.0);
    EXPECT_EQ(training.current_pattern, 1);

    set_inputs(units, training, 1);
    forward_pass(units);
    double expected = pattern_error(1, units);
    train_step(units, training, true);
    EXPECT_EQ(training.pattern_errors[1], expected);  // measured before the change
    EXPECT_EQ(training.current_pattern, 2);

    for (int i = 2; i < 250; ++i) train_step(units, training, false);
    EXPECT_EQ(training.current_pattern, 1);
}

}  // namespace
