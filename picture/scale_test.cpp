/*
 * Pins the rounding of axis spans, the choice of ticks and the ends of the colour scales. Ticks
 * are compared as the labels a reader would see, colours mostly as hex text. The cases are picked
 * around the points where the code changes its choice, such as the step size or the number of
 * decades.
 */
#include "scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace picture {
namespace {

std::vector<std::string> labels(const axis_range& range) {
    std::vector<std::string> out;
    for (double t : range.ticks) out.push_back(value_label(t));
    return out;
}

TEST(LinearRange, RoundsOutToTicksOfOneTwoOrFive) {
    struct Case {
        double low, high;
        std::vector<std::string> ticks;
    };
    // The raw step is a fifth of the span: 1..24 gives 4.6 and so 5, while 1..30 gives 5.8 and so
    // 10. In 0.03..0.07 the ends are already round and must not move out by another step.
    const Case cases[] = {
        {0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        {1, 30, {"0", "10", "20", "30"}},
        {1, 24, {"0", "5", "10", "15", "20", "25"}},
        {1, 250, {"0", "50", "100", "150", "200", "250"}},
        {-137, 212, {"-200", "-100", "0", "100", "200", "300"}},
        {5, 5, {"4", "4.5", "5", "5.5", "6"}},
        {0.03, 0.07, {"0.03", "0.04", "0.05", "0.06", "0.07"}},
    };
    for (const Case& c : cases) {
        axis_range range = linear_range(c.low, c.high);
        EXPECT_EQ(labels(range), c.ticks) << c.low << ".." << c.high;
        EXPECT_EQ(range.low, range.ticks.front());
        EXPECT_EQ(range.high, range.ticks.back());
    }
}

TEST(LogRange, HasATickAtEachPower) {
    struct Case {
        double low, high;
        std::vector<std::string> ticks;
    };
    // 0.002..0.08 covers two decades, 0.001 to 0.1, and gets ticks at 2 and 5 as well; 0.002..0.3
    // covers three and gets the powers alone. From 1e-20 every third power is taken, so the last
    // tick is 0.01 although the range ends at 1.
    const Case cases[] = {
        {0.002, 0.08, {"0.001", "0.002", "0.005", "0.01", "0.02", "0.05", "0.1"}},
        {0.002, 0.3, {"0.001", "0.01", "0.1", "1"}},
        {1e-5, 0.5, {"1e-05", "0.0001", "0.001", "0.01", "0.1", "1"}},
        {1, 1, {"1", "2", "5", "10"}},
        {1e-20, 1, {"1e-20", "1e-17", "1e-14", "1e-11", "1e-08", "1e-05", "0.01"}},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(log_range(c.low, c.high)), c.ticks) << c.low;
    axis_range range = log_range(0.002, 0.3);
    // 0.01 is one decade into the three from 0.001 to 1, so a third of 300.
    EXPECT_DOUBLE_EQ(position(range, 0.01, 0, 300), 100);
}

TEST(ColourScale, DivergesAboutZeroAndClipsAtItsLimit) {
    colour_scale diverging;
    // The NaN is skipped, and -3 counts by its magnitude.
    EXPECT_EQ(scale_limit(diverging, {-3, 2, NAN}), 3);
    EXPECT_EQ(scale_limit(diverging, {0, 0}), 1);
    EXPECT_EQ(hex(colour_of(diverging, 3, 0)), "#f7f7f7");
    EXPECT_EQ(hex(colour_of(diverging, 3, 3)), hex(positive_colour));
    EXPECT_EQ(hex(colour_of(diverging, 3, -30)), hex(negative_colour));
    colour_scale sequential{scale_kind::sequential, 10, "count"};
    // A limit that is set wins over the data, even over a value of 500.
    EXPECT_EQ(scale_limit(sequential, {500}), 10);
    EXPECT_EQ(hex(colour_of(sequential, 10, 0)), "#f7fbff");
    EXPECT_EQ(hex(colour_of(sequential, 10, 10)), "#084594");
    // 4 and 6 out of 10 round to steps 13 and 19 of 32, so their reds differ.
    EXPECT_NE(colour_of(sequential, 10, 4).r, colour_of(sequential, 10, 6).r);
}

}  // namespace
}  // namespace picture
