/*
 * Tests the energy against sums worked out by hand and against a learned pair, then parses the
 * rendered picture and reads its cells, curve, mark and notes back. The fixture gives each test a
 * zeroed memory and the start parameters, 144 by 144 cells, which some tests then narrow.
 */
#include "bam_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "learning.h"
#include "scale.h"
#include "xml_check.h"

namespace {

struct BamPlot : testing::Test {
    bam_parameters params_;
    bam_memory memory_;
    void SetUp() override {
        // bam_memory has no initialisers of its own, so its cells hold no defined values until
        // this call.
        clear_memory(memory_);
        init_parameters(params_);
    }
};

TEST_F(BamPlot, EnergyIsMinusABipolarTimesXtyTimesB) {
    set_dimensions(params_, 2, 1, 3, 1);
    const int16_t xty[2][3] = {{1, -2, 3}, {-4, 5, 30000}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) memory_.xty[i][j] = xty[i][j];
    memory_.xty[2][0] = 999;  // outside the block in use: no part of it
    struct Case {
        int16_t a[2], b[3];
        int64_t energy;
    };
    // The first case has all cells clear, so every product of signs is +1 and the energy is minus
    // the plain sum of the block, -30003. In the last, 5 and 2 count as +1 and -3 as -1, whatever
    // their size.
    const Case cases[] = {
        {{0, 0}, {0, 0, 0}, -(1 - 2 + 3 - 4 + 5 + 30000)},
        {{1, 0}, {0, 0, 0}, -((-1 + 2 - 3) + (-4 + 5 + 30000))},
        {{1, 1}, {1, 0, 1}, -((1 + 2 + 3) + (-4 - 5 + 30000))},
        {{5, -3}, {2, 0, 0}, -((1 + 2 - 3) - (-4 - 5 - 30000))},  // above 0 is set
    };
    for (const Case& c : cases) {
        std::memcpy(memory_.vector_a, c.a, sizeof c.a);
        std::memcpy(memory_.vector_b, c.b, sizeof c.b);
        EXPECT_EQ(bam_energy(params_, memory_), c.energy) << c.a[0] << c.a[1];
    }
}

TEST_F(BamPlot, ALearnedPairLiesAtTheLowestEnergy) {
    for (int k = 0; k < max_cells; ++k) {
        memory_.vector_a[k] = k % 5 == 0;
        memory_.vector_b[k] = k % 7 < 3;
    }
    // Starting from a zero matrix, each cell becomes a[i] * b[j], so each of the 144 * 144 terms
    // of the energy sum is +1.
    learn_pattern(params_, memory_);
    EXPECT_EQ(bam_energy(params_, memory_), -144 * 144);
    // Flipping one cell of B turns the 144 terms of its column from +1 to -1. The sum drops by
    // 288, which is 144 * 2, hence 142 in place of 144.
    memory_.vector_b[0] = !memory_.vector_b[0];
    EXPECT_EQ(bam_energy(params_, memory_), -144 * 142);
}

// The matrix read back from the picture's cells, and a point for each half-iteration.
TEST_F(BamPlot, PictureShowsTheBlockInUseAndEveryHalfIterationsEnergy) {
    set_dimensions(params_, 3, 2, 2, 2);
    // The values run from -2 to 2, which is why 2 is passed as the limit when the expected colours
    // are computed below.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) memory_.xty[i][j] = int16_t((i * 4 + j) % 5 - 2);
    bam_plot plot;
    plot.ran = true;
    // Five points: the start and four half-iterations. The minimum is repeated, so the mark's
    // title alone does not tell which point carries it.
    plot.energies = {10, -4, -12, -12, -12};
    parsed_svg svg(bam_picture(params_, memory_, plot));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.values("/s:svg/s:title"), std::vector<std::string>{"assocmem: A 3 x 2, B 2 x 2"});
    EXPECT_EQ(svg.values("//s:g[@class='heat-map']/s:title"), std::vector<std::string>{"6 x 4"});
    auto grid = grid_fills(svg, "//s:g[@class='heat-map']/s:g[@class='cells']", 6, 4);
    picture::colour_scale scale;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(grid[i * 4 + j],
                      picture::hex(picture::colour_of(scale, 2, memory_.xty[i][j])));
    auto points = polyline_points(svg.values("//s:g[@class='curve']/s:polyline/@points").at(0));
    ASSERT_EQ(points.size(), 5u);
    // Each energy stands at its value: the gaps between the points are as 14 to 8 to 0.
    EXPECT_NEAR((points[1].second - points[0].second) / (points[2].second - points[1].second),
                14.0 / 8.0, 0.01);
    EXPECT_EQ(points[2].second, points[4].second);
    // SVG's y coordinate grows downwards, so the smaller y belongs to the higher energy.
    EXPECT_LT(points[0].second, points[1].second);  // the higher energy stands higher
    EXPECT_EQ(svg.values("//s:g[@class='mark']/s:title"), std::vector<std::string>{"lowest: -12"});
    EXPECT_EQ(svg.count("//s:text[.='synchronous: all of B from A, then all of A from B, twice']"),
              1);
}

TEST_F(BamPlot, BeforeAnyRunSaysSo) {
    // A default plot has no energies, so this also covers the chart with neither points nor a
    // mark.
    parsed_svg svg(bam_picture(params_, memory_, bam_plot{}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:text[.='no run yet; no data yet']"), 1);
    EXPECT_EQ(svg.values("//s:g[@class='heat-map']/s:title"),
              std::vector<std::string>{"144 x 144"});
}

}  // namespace
