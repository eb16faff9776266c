#include "network.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "propagation.h"

namespace {

class NetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        build_units(units);
        build_links(units, rng);
    }
    void TearDown() override { release_network(units); }

    std::vector<int> in_order(int unit, bool from) const {
        std::vector<int> ends;
        for (const link_record* l = units[unit]->in_links; l; l = l->next_in)
            ends.push_back(from ? l->from_unit : l->to_unit);
        return ends;
    }
    std::vector<int> out_order(int unit) const {
        std::vector<int> ends;
        for (const link_record* l = units[unit]->out_links; l; l = l->next_out)
            ends.push_back(l->to_unit);
        return ends;
    }

    unit_table units{};
    random_state rng;
};

TEST_F(NetworkTest, StartsQuietWithOnlyTheBiasOn) {
    for (int n = 0; n < unit_count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(units[n]->number, n);
        EXPECT_EQ(units[n]->output, n == bias_unit ? 1.0 : 0.0);
        EXPECT_EQ(units[n]->delta, 0.0);
        for (const link_record* l = units[n]->in_links; l; l = l->next_in) {
            EXPECT_EQ(l->last_change, 0.0);
            EXPECT_EQ(l->reserved, 0);
            EXPECT_EQ(l->to_unit, n);
        }
    }
}

TEST_F(NetworkTest, UnitsCarryTheirLayerAndRoutines) {
    struct Case {
        int first, last;
        const char* layer;
        activate_routine activate;
        delta_routine delta;
    };
    const Case cases[] = {
        {0, 5, "input", nullptr, nullptr},
        {6, 8, "hidden", logistic_output, hidden_delta},
        {9, 15, "output", logistic_output, output_delta},
        {16, 16, "bias", nullptr, nullptr},
    };
    for (const Case& c : cases)
        for (int n = c.first; n <= c.last; ++n) {
            SCOPED_TRACE(n);
            EXPECT_STREQ(units[n]->layer_name, c.layer);
            EXPECT_EQ(units[n]->activate, c.activate);
            EXPECT_EQ(units[n]->compute_delta, c.delta);
        }
}

TEST_F(NetworkTest, ListsRunNewestFirst) {
    using V = std::vector<int>;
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
    EXPECT_EQ(out_order(16), (V{15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
    EXPECT_EQ(in_order(16, true), V{});
}

TEST_F(NetworkTest, WeightsAreDrawnInCreationOrder) {
    // The first link made is bias -> 6, the last bias of unit 6's list; the
    // second is input 0 -> 6, the one just before it.
    random_state fresh;
    double first = (next_random(fresh) % 32727) / 32737.0;
    double second = (next_random(fresh) % 32727) / 32737.0;
    EXPECT_EQ(first, 16838 / 32737.0);
    const link_record* l = units[6]->in_links;
    while (l->next_in->next_in) l = l->next_in;
    EXPECT_EQ(l->from_unit, 0);
    EXPECT_EQ(l->weight, second);
    EXPECT_EQ(l->next_in->from_unit, 16);
    EXPECT_EQ(l->next_in->weight, first);
}

TEST_F(NetworkTest, EveryWeightLiesBelowOne) {
    int links = 0;
    for (int n = 0; n < unit_count; ++n)
        for (const link_record* l = units[n]->in_links; l; l = l->next_in) {
            ++links;
            EXPECT_GE(l->weight, 0.0);
            EXPECT_LE(l->weight, 32726 / 32737.0);
        }
    EXPECT_EQ(links, 49);
}

TEST_F(NetworkTest, TwoBuildsAreIdentical) {
    unit_table again{};
    random_state rng2;
    build_units(again);
    build_links(again, rng2);
    for (int n = 0; n < unit_count; ++n) {
        const link_record* a = units[n]->in_links;
        const link_record* b = again[n]->in_links;
        for (; a && b; a = a->next_in, b = b->next_in) EXPECT_EQ(a->weight, b->weight);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
    release_network(again);
}

void* no_memory(std::size_t) {
    return nullptr;
}

TEST(NetworkDeathTest, ConstructorsReportExhaustedMemory) {
    EXPECT_EXIT(
        {
            allocate_record = no_memory;
            create_unit(0, "input", 0.0, nullptr, 0.0, nullptr);
        },
        ::testing::ExitedWithCode(1), "^create_unit: not enough memory\n$");
    EXPECT_EXIT(
        {
            allocate_record = no_memory;
            create_link(nullptr, 6, nullptr, 16, 0, 0.5, 0.0);
        },
        ::testing::ExitedWithCode(1), "^create_link: not enough memory\n$");
}

}  // namespace
