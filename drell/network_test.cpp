/*
 * Checks the shape of the built network, its starting values and its behaviour when memory runs
 * out. The fixture builds a complete network with the real propagation routines before each test
 * and releases it afterwards; the tests then walk the link lists from their heads. Tests that need
 * other routines or a limited allowance build their own table and release it themselves. Exact
 * list orders and weights are compared, so a change in the order of creation fails here.
 */
#include "network.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "propagation.h"

namespace {

class Network : public ::testing::Test {
  protected:
    void SetUp() override {
        build_units(units_, propagation_routines, memory_);
        build_links(units_, rng_, memory_);
    }
    void TearDown() override { release_network(units_); }

    // Follows the incoming list from its head, so the newest link comes first. With `from` set it
    // gives the units the links come from, otherwise the ones they lead to.
    std::vector<int> in_order(int unit, bool from) const {
        std::vector<int> ends;
        for (const link_record* l = units_[unit]->in_links; l; l = l->next_in)
            ends.push_back(from ? l->from_unit : l->to_unit);
        return ends;
    }
    std::vector<int> out_order(int unit) const {
        std::vector<int> ends;
        for (const link_record* l = units_[unit]->out_links; l; l = l->next_out)
            ends.push_back(l->to_unit);
        return ends;
    }

    // The braces set every slot to null, which release_network relies on to skip units that were
    // never made.
    unit_table units_{};
    random_state rng_;
    record_allowance memory_;
};

TEST_F(Network, StartsQuietWithOnlyTheBiasOn) {
    for (int n = 0; n < unit_count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(units_[n]->number, n);
        EXPECT_EQ(units_[n]->output, n == bias_unit ? 1.0 : 0.0);
        EXPECT_EQ(units_[n]->delta, 0.0);
        for (const link_record* l = units_[n]->in_links; l; l = l->next_in) {
            EXPECT_EQ(l->last_change, 0.0);
            EXPECT_EQ(l->reserved, 0);
            EXPECT_EQ(l->to_unit, n);
        }
    }
}

TEST_F(Network, UnitsCarryTheirLayerAndRoutines) {
    struct Case {
        int first, last;
        const char* layer;
        activate_routine activate;
        delta_routine delta;
    };
    // The ranges include both ends. Input and bias units have no routines, since nothing computes
    // their output from links.
    const Case cases[] = {
        {0, 5, "input", nullptr, nullptr},
        {6, 8, "hidden", logistic_output, hidden_delta},
        {9, 15, "output", logistic_output, output_delta},
        {16, 16, "bias", nullptr, nullptr},
    };
    for (const Case& c : cases)
        for (int n = c.first; n <= c.last; ++n) {
            SCOPED_TRACE(n);
            EXPECT_STREQ(units_[n]->layer_name, c.layer);
            EXPECT_EQ(units_[n]->activate, c.activate);
            EXPECT_EQ(units_[n]->compute_delta, c.delta);
        }
}

// The network knows no learning rule: each layer gets the routines it is handed.
TEST(BuildUnits, GivesEachLayerTheRoutinesHandedToIt) {
    // Lambdas without captures convert to the plain function pointers that unit_routines holds.
    // The order is hidden output, hidden delta, final output, final delta.
    const unit_routines stand_ins = {
        // bodies that differ, so no two share an address
        [](unit_record& unit, const unit_table&) { unit.output = 1.0; },
        [](unit_table& units, int16_t n, int) { units[n]->delta = 1.0; },
        [](unit_record& unit, const unit_table&) { unit.output = 2.0; },
        [](unit_table& units, int16_t n, int) { units[n]->delta = 2.0; },
    };
    unit_table units{};
    record_allowance memory;
    build_units(units, stand_ins, memory);
    for (int n = 0; n < unit_count; ++n) {
        SCOPED_TRACE(n);
        bool hidden = n >= first_hidden && n <= last_hidden;
        bool output = n >= first_output && n <= last_output;
        EXPECT_EQ(units[n]->activate, hidden   ? stand_ins.hidden_activate
                                      : output ? stand_ins.output_activate
                                               : nullptr);
        EXPECT_EQ(units[n]->compute_delta, hidden   ? stand_ins.hidden_delta
                                           : output ? stand_ins.output_delta
                                                    : nullptr);
    }
    release_network(units);
}

TEST_F(Network, ListsRunNewestFirst) {
    using V = std::vector<int>;
    // Each hidden unit is linked from the bias and then from inputs 0 to 5. As every link goes in
    // at the head, the list reads backwards and the bias comes last.
    const V from_inputs = {5, 4, 3, 2, 1, 0, 16};
    const V from_hidden = {8, 7, 6, 16};
    const V to_outputs = {15, 14, 13, 12, 11, 10, 9};
    for (int h = 6; h <= 8; ++h) {
        EXPECT_EQ(in_order(h, true), from_inputs);
        EXPECT_EQ(out_order(h), to_outputs);
    }
    for (int o = 9; o <= 15; ++o) {
        EXPECT_EQ(in_order(o, true), from_hidden);
        EXPECT_EQ(out_order(o), V{});
    }
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(out_order(i), (V{8, 7, 6}));
        EXPECT_EQ(in_order(i, true), V{});
    }
    // The bias feeds the hidden units before the output units, so the output units stand at the
    // front of its list.
    EXPECT_EQ(out_order(16), (V{15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
    EXPECT_EQ(in_order(16, true), V{});
}

TEST_F(Network, WeightsAreDrawnInCreationOrder) {
    // Draws 1, 2 and 49 of the reference sequence are 16838, 5758 and 25562: the first link
    // made is bias -> 6, the last of unit 6's list; the second is input 0 -> 6, just before
    // it; the last is hidden 8 -> 15, the head of unit 15's list.
    const link_record* l = units_[6]->in_links;
    while (l->next_in->next_in) l = l->next_in;
    EXPECT_EQ(l->from_unit, 0);
    // The comparison can be exact because the expected value is the same division of the same
    // numbers. These draws are below 32727, so the modulus leaves them unchanged.
    EXPECT_EQ(l->weight, 5758 / 32737.0);
    EXPECT_EQ(l->next_in->from_unit, 16);
    EXPECT_EQ(l->next_in->weight, 16838 / 32737.0);
    EXPECT_EQ(units_[15]->in_links->from_unit, 8);
    EXPECT_EQ(units_[15]->in_links->weight, 25562 / 32737.0);
}

TEST(RandomWeight, TakesTheDrawModulo32727Over32737) {
    struct Case {
        uint32_t state;  // the generator just before the draw
        double weight;
    };
    // State 1 gives the same first draw as a default generator. The second state gives 32731, and
    // 32731 - 32727 = 4.
    const Case cases[] = {
        {1, 16838 / 32737.0},
        {910779418, 4 / 32737.0},  // draw 958 from the start, 32731, is cut by the modulus
    };
    for (const Case& c : cases) {
        random_state rng{c.state};
        EXPECT_EQ(random_weight(rng), c.weight) << c.state;
    }
}

TEST_F(Network, EveryWeightLiesBelowOne) {
    int links = 0;
    for (int n = 0; n < unit_count; ++n)
        for (const link_record* l = units_[n]->in_links; l; l = l->next_in) {
            ++links;
            EXPECT_GE(l->weight, 0.0);
            // The largest remainder modulo 32727 is 32726, which sets the upper bound.
            EXPECT_LE(l->weight, 32726 / 32737.0);
        }
    // Every link is in one incoming list, so this walk meets each once: 3 hidden units with 7
    // links and 7 output units with 4.
    EXPECT_EQ(links, 49);
}

TEST_F(Network, TwoBuildsAreIdentical) {
    unit_table again{};
    // A second default generator starts from the same state as the fixture's, so both builds draw
    // the same weights.
    random_state rng2;
    build_units(again, propagation_routines, memory_);
    build_links(again, rng2, memory_);
    for (int n = 0; n < unit_count; ++n) {
        const link_record* a = units_[n]->in_links;
        const link_record* b = again[n]->in_links;
        // Both lists are walked in step. If one were shorter, the other pointer would still be set
        // at the end and fail a check below.
        for (; a && b; a = a->next_in, b = b->next_in) EXPECT_EQ(a->weight, b->weight);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
    release_network(again);
}

// The message of the exception is the line the program writes to standard error.
std::string failure_of(const std::function<void()>& construct) {
    try {
        construct();
    } catch (const out_of_memory& e) {
        return e.what();
    }
    return "no failure";
}

TEST(Constructors, ThrowWhenTheAllowanceIsSpent) {
    record_allowance two{2};
    // This unit and the link after it use up the allowance. Neither is entered in a table, so
    // release_network cannot reach them and the test deletes both itself.
    unit_record* first = create_unit(0, "input", 0.0, nullptr, 0.0, nullptr, two);
    link_record* link = create_link(nullptr, 6, nullptr, 16, 0, 0.5, 0.0, two);
    EXPECT_EQ(two.records_left, 0);
    EXPECT_EQ(failure_of([&] { create_unit(1, "input", 0.0, nullptr, 0.0, nullptr, two); }),
              "create_unit: not enough memory");
    // The failed unit before this left the allowance at zero, so a link is refused as well, with
    // its own message.
    EXPECT_EQ(failure_of([&] { create_link(nullptr, 6, nullptr, 16, 0, 0.5, 0.0, two); }),
              "create_link: not enough memory");
    ::operator delete(first);
    ::operator delete(link);
}

TEST(Constructors, AFailedBuildLeavesWhatItMadeForRelease) {
    unit_table units{};
    random_state rng;
    // The three links that fit are bias, input 0 and input 1 to unit 6, so all of them can be
    // counted in that unit's incoming list.
    record_allowance memory{20};  // 17 units and 3 links
    build_units(units, propagation_routines, memory);
    // The fourth link throws before either list is touched, which leaves the lists whole for the
    // count and the release below.
    EXPECT_EQ(failure_of([&] { build_links(units, rng, memory); }),
              "create_link: not enough memory");
    int links = 0;
    for (const link_record* l = units[6]->in_links; l; l = l->next_in) ++links;
    EXPECT_EQ(links, 3);
    release_network(units);  // the sanitizer build finds any record left behind
    for (const unit_record* unit : units) EXPECT_EQ(unit, nullptr);
}

}  // namespace
