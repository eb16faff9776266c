/*
 * Tests the thinning of the error history and the SVG made from a real, briefly trained network.
 * The fixture builds units and links, learn feeds the measured errors into plot_, and the tests
 * then query the parsed picture by XPath and compare it with the network's own state.
 */
#include "plot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "xml_check.h"

namespace {

TEST(ErrorHistory, KeepsEveryStepUntilFullThenEveryOtherOne) {
    error_history history;
    // This is 9003 steps, 3001 for each character. Character 0 crosses the limit first, at its
    // 3001st point, which halves the three lists and doubles the stride; the other two then add
    // their 3001st step, since 3000 % 2 is 0.
    int64_t steps = 3 * error_history::kept_per_character + 3;  // one past the limit
    for (int64_t n = 0; n < steps; ++n) history.add(int(n % 3), 1.0 / double(n + 1));
    EXPECT_EQ(history.iterations, steps);
    EXPECT_EQ(history.stride, 2);
    for (int p = 0; p < training_pattern_count; ++p) {
        ASSERT_EQ(history.points[p].size(), error_history::kept_per_character / 2 + 1) << p;
        EXPECT_EQ(history.points[p][0].first, p + 1);
        // A character returns every 3 iterations, so at stride 2 its kept points lie 6 apart: 1,
        // 7, 13 for character 0.
        EXPECT_EQ(history.points[p][1].first, p + 7);  // every other step of the character
        EXPECT_EQ(history.latest[p].first, steps - 2 + p);
        EXPECT_EQ(history.latest[p].second, 1.0 / double(steps - 2 + p));
    }
    // Character 0 has been presented 3001 times by now, and 3001 % 2 is 1.
    history.add(0, 0.5);  // the next Wolf step is let go, but stays the latest
    EXPECT_EQ(history.points[0].size(), error_history::kept_per_character / 2 + 1);
    EXPECT_EQ(history.latest[0], (std::pair<int64_t, double>{steps + 1, 0.5}));
}

class Picture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The units must exist before build_links can join them.
        build_units(units_, propagation_routines, memory_);
        build_links(units_, rng_, memory_);
    }
    void TearDown() override { release_network(units_); }

    // Trains `steps` steps as a Learn does, the errors into the plot's history.
    void learn(int steps) {
        for (int i = 0; i < steps; ++i) {
            // Read before the step, because train_step moves current_pattern on to the next
            // character.
            int pattern = training_.current_pattern;
            double error;
            // Recording the last three steps covers one full cycle, so pattern_errors gets a fresh
            // value for each character whichever one the call started with.
            train_step(units_, training_, i >= steps - 3, &error);
            plot_.errors.add(pattern, error);
        }
    }

    unit_table units_{};
    record_allowance memory_;
    random_state rng_;
    training_state training_;
    drell_plot plot_;
};

TEST_F(Picture, ShowsEveryLinkBySignAndEveryIterationsError) {
    learn(250);
    // Training carries on where the first call stopped: 250 % 3 is 1, so this call begins with
    // Grandma. In total 258 / 3 gives 86 steps a character.
    learn(8);
    parsed_svg svg(drell_picture(units_, plot_));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    // 6 x 3 links from the inputs, 3 x 7 from the hidden units and 10 from the bias make 49.
    EXPECT_EQ(svg.count("//s:line[@class='link']"), 49);
    EXPECT_EQ(svg.count("//s:g[@class='node']"), 17);
    EXPECT_EQ(svg.count("//s:g[@class='node']/s:text"), 0);  // no recognition yet
    EXPECT_EQ(
        svg.values("/s:svg/s:title"),
        std::vector<std::string>{"drell: Little Red Riding Hood after 258 learning iterations"});
    // Each link's tooltip gives its weight: the first is the link into hidden unit 6 from input 5.
    auto tips = svg.values("//s:line[@class='link']/s:title");
    ASSERT_EQ(tips.size(), 49u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Handsome \xE2\x86\x92 hidden 1: %.4f",
                  units_[6]->in_links->weight);
    EXPECT_EQ(tips[0], expected);
    int negative = 0;
    for (int n = first_hidden; n <= last_output; ++n)
        for (const link_record* link = units_[n]->in_links; link; link = link->next_in)
            negative += link->weight < 0;
    EXPECT_EQ(svg.count("//s:line[@class='link'][@stroke='#2166ac']"), negative);
    EXPECT_GT(negative, 0);

    // 258 steps: Wolf 86 points, Grandma 86, Woodcutter 86, and the 0.01 line of two.
    EXPECT_EQ(
        svg.values("//s:g[@class='curve']/s:title"),
        (std::vector<std::string>{"Wolf", "Grandma", "Woodcutter", "0.01: the verdict's limit"}));
    double last_y[3];
    for (int p = 1; p <= 3; ++p) {
        // XPath counts from 1, hence the p - 1 when storing.
        auto points = polyline_points(
            svg.values("(//s:g[@class='curve'])[" + std::to_string(p) + "]/s:polyline/@points")
                .at(0));
        ASSERT_EQ(points.size(), 86u) << p;
        last_y[p - 1] = points.back().second;
    }
    // The last point of each is the error the dialogue prints, on a log scale.
    const double* errors = training_.pattern_errors;
    // A log axis places an error at a + b * log(error). The ratio of two differences cancels a and
    // b, so the test needs neither the plot's size nor its range.
    EXPECT_NEAR((last_y[0] - last_y[1]) / (last_y[1] - last_y[2]),
                std::log(errors[0] / errors[1]) / std::log(errors[1] / errors[2]), 0.02);
}

TEST_F(Picture, ShowsTheOutputsOfTheLastRecognition) {
    learn(30);
    plot_.recognized = true;
    plot_.recognized_after = 30;
    plot_.answers[0] = plot_.answers[3] = true;
    // Spreads the 17 units evenly from 0 to 1, so unit 8 shows 0.50 and unit 16 shows 1.00.
    for (int n = 0; n < unit_count; ++n) plot_.outputs[n] = n / 16.0;
    parsed_svg svg(drell_picture(units_, plot_));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    auto values = svg.values("//s:g[@class='node']/s:text");
    ASSERT_EQ(values.size(), 17u);
    EXPECT_EQ(values[0], "0.00");
    EXPECT_EQ(values[8], "0.50");
    EXPECT_EQ(values[16], "1.00");
    EXPECT_EQ(svg.count("//s:text[.='in the units: their outputs in the last recognition (after "
                        "30 iterations; yes to Big Ears, Kindly)']"),
              1);
}

}  // namespace
