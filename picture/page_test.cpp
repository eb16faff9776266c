/*
 * Renders pages to SVG text, parses them back and checks by XPath what a reader of the picture
 * would find. The tests assert well-formed XML before querying it, since the queries would
 * otherwise mean nothing, then compare positions, colours, counts or texts with values worked out
 * from the input. Expected cell colours go through the same colour_of as the drawing, so the tests
 * check which cell gets which value, not the palette. The last test compares the whole output with
 * a stored file.
 */
#include "page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "xml_check.h"

namespace picture {
namespace {

// The x coordinates of a curve's points, back in data units, for a chart on 0..x_high.
std::vector<double> xs_of(const parsed_svg& svg, int curve, double x_high) {
    // Undoes the chart's horizontal mapping: the plot runs from 76 to panel_width - 24, so 76
    // gives 0 and the right edge gives x_high. Results are rounded to 2 decimals to absorb the
    // rounding of written coordinates. curve counts from 1, as XPath does, and points drawn as
    // lone circles are not returned.
    auto points =
        svg.values("(//s:g[@class='curve'])[" + std::to_string(curve) + "]/s:polyline/@points");
    std::vector<double> xs;
    for (const std::string& attribute : points)
        for (auto [x, y] : polyline_points(attribute))
            xs.push_back(std::round((x - 76) / (panel_width - 24 - 76) * x_high * 100) / 100);
    return xs;
}

TEST(CurveChart, DrawsOnePointPerValueAndBreaksAtWhatItCannotShow) {
    curve_chart chart;
    chart.heading = "missed per pass";
    chart.x = {"pass", false, 0.0, 10.0};
    chart.y = {"share missed", true, {}, {}};
    chart.curves = {{"training", {{1, 0.9}, {2, 0.5}, {3, 0.1}, {4, 0.05}}},
                    {"validation", {{1, 0.8}, {2, NAN}, {3, 0.2}, {4, 0}, {5, 0.1}, {6, 0.09}}}};
    chart.marks = {{6, 0.09, "best pass 6"}};
    page p{"varnok -t7 -a digits", {chart}};
    std::string text = render(p);
    parsed_svg svg(text);
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    // title_height, 36, plus one panel of 400.
    EXPECT_EQ(svg.values("/s:svg/@height"), std::vector<std::string>{"436"});
    EXPECT_EQ(svg.values("//s:g[@class='curve']/s:title"),
              (std::vector<std::string>{"training", "validation"}));
    EXPECT_EQ(xs_of(svg, 1, 10), (std::vector<double>{1, 2, 3, 4}));
    // NaN and 0 (on a log axis) break the line: 1 | 3 | 5 6; the lone 1 and 3 are dots.
    EXPECT_EQ(xs_of(svg, 2, 10), (std::vector<double>{5, 6}));
    EXPECT_EQ(svg.count("(//s:g[@class='curve'])[2]/s:circle"), 2);
    EXPECT_EQ(svg.values("//s:g[@class='mark']/s:text"), std::vector<std::string>{"best pass 6"});
    EXPECT_EQ(render(p), text);  // the same bytes every time
}

TEST(CurveChart, SaysSoWhenThereIsNothingToDraw) {
    curve_chart chart;
    chart.heading = "error";
    chart.y.log_scale = true;
    // A named curve without points on a log axis: there is no data to take a span from.
    chart.curves = {{"Wolf", {}}};
    parsed_svg svg(render(page{"drell", {chart}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:text[.='no data yet']"), 1);
    EXPECT_EQ(svg.count("//s:polyline"), 0);
}

// The grid read back from the cells' rects, each value named by its colour.
TEST(HeatMap, ShowsEveryCellInItsColourAndTheCountsWhereTheyFit) {
    heat_map map;
    map.heading = "confusion";
    map.rows = 3, map.columns = 4;
    // Row by row the runs are 5 | 0 0 | 1, then 0 | 7 7 7, then -2 | 0 | 3 3: 8 rectangles in 6
    // distinct colours. The largest size, 7, is the limit used below.
    map.values = {5, 0, 0, 1, 0, 7, 7, 7, -2, 0, 3, 3};
    map.row_labels = {"cat", "dog", "<fox>"};
    map.column_labels = {"cat", "dog", "<fox>", "other"};
    map.show_values = true;
    parsed_svg svg(render(page{"counts & more", {map}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    // Runs of one colour in a row are one rectangle: 8 of them, in a path per colour.
    EXPECT_EQ(svg.count("//s:g[@class='heat-map']/s:g[@class='cells']/s:path"), 6);
    auto grid = grid_fills(svg, "//s:g[@class='heat-map']/s:g[@class='cells']", 3, 4);
    for (size_t k = 0; k < 12; ++k)
        EXPECT_EQ(grid[k], hex(colour_of(map.scale, 7, map.values[k]))) << k;
    EXPECT_EQ(svg.count("//s:text[.='7'][@text-anchor='middle']"), 3);
    // Once as a row label and once as a column label; matching the plain name shows that the
    // parser undoes the escaping.
    EXPECT_EQ(svg.count("//s:text[.='<fox>']"), 2);
}

TEST(HeatMap, LabelsOnlyAsManyRowsAsFitOnALargeGrid) {
    heat_map map;
    map.rows = map.columns = 144;
    for (int k = 0; k < 144 * 144; ++k) map.values.push_back(k % 7 - 3);
    for (int k = 0; k < 144; ++k) map.row_labels.push_back(std::to_string(k + 1));
    map.column_labels = map.row_labels;
    map.show_values = true;  // no room: none written
    parsed_svg svg(render(page{"xTy", {map}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    int labels = svg.count("//s:text") - 1 - 4;  // less the title and the legend's
    // If the height sets the cell, it is 304 / 144, about 2.1 px: every 6th row label (24) and
    // every 12th column label (12) make 36, inside the bounds.
    EXPECT_GT(labels, 10);
    EXPECT_LT(labels, 60);
    EXPECT_EQ(svg.count("//s:g[@class='heat-map']/s:title[.='144 x 144']"), 1);
}

TEST(TileSheet, DrawsAnImageOfRowsByColumnsPerTileAndItsValueApart) {
    tile_sheet sheet;
    sheet.heading = "templates";
    sheet.rows = 7, sheet.columns = 5;
    sheet.apart_label = "threshold";
    for (int g = 0; g < 4; ++g) {
        tile_row row{"committee " + std::to_string(g + 1), {}};
        for (int t = 0; t < 7; ++t) {
            tile each{"TLU " + std::to_string(t + 1), {}, double(t - g)};
            // The first tile keeps its 34, as 34 % 5 is 4, and that is the sheet's limit used
            // below. The apart values run only from -3 to 6, so they do not raise it.
            for (int k = 0; k < 35; ++k)
                each.values.push_back((k * (t + 1) + g) % 5 == 0 ? 1.5 : k);
            row.tiles.push_back(each);
        }
        sheet.tile_rows.push_back(row);
    }
    parsed_svg svg(render(page{"varnok", {sheet}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:g[@class='tile']"), 28);
    EXPECT_EQ(svg.count("//s:g[@class='tile']/s:rect[@class='apart']"), 28);
    auto first = grid_fills(svg, "(//s:g[@class='tile'])[1]/s:g[@class='cells']", 7, 5);
    for (int k = 0; k < 35; ++k)
        EXPECT_EQ(first[k], hex(colour_of(sheet.scale, 34, sheet.tile_rows[0].tiles[0].values[k])))
            << k;
    // Tiles are written row by row, so the 28th is the seventh of the fourth row; its title joins
    // both labels.
    EXPECT_EQ(svg.values("(//s:g[@class='tile'])[28]/s:title"),
              std::vector<std::string>{"committee 4 TLU 7"});
}

TEST(TileSheet, AWrappedRowGoesOnOverLinesWhereThatDrawsItsImagesLarger) {
    tile_sheet sheet;
    sheet.rows = 4, sheet.columns = 4;
    tile_row row{"many", {}};
    // Every tile has an apart value, so its square can serve below as a marker of the tile's
    // position.
    for (int t = 0; t < 40; ++t) row.tiles.push_back({"", std::vector<double>(16, t), 0.0});
    sheet.tile_rows.push_back(row);
    // Unwrapped, 40 images share one line and the width limits the cell; this must be read before
    // wrap is set.
    const double unwrapped = tile_cell_size(sheet);
    sheet.wrap = true;
    EXPECT_GT(tile_cell_size(sheet), 2 * unwrapped);
    parsed_svg svg(render(page{"wrapped", {sheet}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:g[@class='tile']"), 40);
    // The first image of each line starts at the left edge, below the one before.
    auto xs = svg.values("//s:g[@class='tile']/s:rect[@class='apart']/@x");
    auto ys = svg.values("//s:g[@class='tile']/s:rect[@class='apart']/@y");
    ASSERT_EQ(ys.size(), 40u);
    std::set<std::string> lines(ys.begin(), ys.end());
    // With a single line the loop below would compare nothing and pass.
    EXPECT_GT(lines.size(), 1u);
    // Tiles come in drawing order, so a change of y marks the first tile of a new line.
    for (size_t k = 1; k < ys.size(); ++k)
        if (ys[k] != ys[k - 1]) {
            EXPECT_EQ(xs[k], xs[0]) << k;
            EXPECT_GT(std::stod(ys[k]), std::stod(ys[k - 1])) << k;
        }
}

TEST(CurveChart, ALegendBelowStandsUnderThePlotAndALabelKeepsInside) {
    curve_chart chart;
    chart.x = {"x", false, 0.0, 10.0};
    chart.y = {"y", false, 0.0, 100.0};
    // The second curve lies on y = 0, the low end of its axis, so its polyline gives the height of
    // the x axis.
    chart.curves = {{"first", {{0, 100}, {10, 100}}}, {"second", {{0, 0}, {10, 0}}}};
    chart.marks = {{10, 100, "a long label at the corner"}};
    chart.legend_below = true;
    parsed_svg svg(render(page{"legend", {chart}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    auto bottom = svg.values("//s:g[@class='curve'][2]/s:polyline/@points");
    ASSERT_EQ(bottom.size(), 1u);
    double axis_y = polyline_points(bottom[0])[0].second;
    for (const char* name : {"first", "second"}) {
        auto y = svg.values("//s:text[.='" + std::string(name) + "']/@y");
        ASSERT_EQ(y.size(), 1u) << name;
        EXPECT_GT(std::stod(y[0]), axis_y + 40) << name;  // under the axis's ticks and label
    }
    // At the top right corner: left of its mark and under it.
    auto label = "//s:g[@class='mark']/s:text";
    // Anchor end makes the text run leftward from its position, away from the right edge.
    EXPECT_EQ(svg.values(std::string(label) + "/@text-anchor"), std::vector<std::string>{"end"});
    auto ring = svg.values("//s:g[@class='mark']/s:circle/@cy");
    EXPECT_GT(std::stod(svg.values(std::string(label) + "/@y")[0]), std::stod(ring[0]));
}

TEST(NodeGraph, DrawsEveryLinkBySignAndSize) {
    node_graph graph;
    graph.nodes = {{0, 0, "in", label_side::left, 1.0},
                   {1, 0.5, "out", label_side::right, 0.25},
                   {0.5, 1, "bias", label_side::below, {}}};
    // The first link sets the largest size, 2, so it gets the full width 6 and the zero link the
    // least, 0.5; index 7 is beyond the three nodes.
    graph.edges = {{0, 1, 2.0}, {2, 1, -0.5}, {2, 0, 0}, {7, 1, 1}};
    parsed_svg svg(render(page{"net", {graph}}));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:line[@class='link']"), 3);  // one of an unknown node is left out
    EXPECT_EQ(svg.values("//s:line[@class='link']/@stroke"),
              (std::vector<std::string>{hex(positive_colour), hex(negative_colour),
                                        hex(positive_colour)}));
    EXPECT_EQ(svg.values("//s:line[@class='link']/@stroke-width"),
              (std::vector<std::string>{"6", "1.88", "0.5"}));
    EXPECT_EQ(
        svg.values("//s:line[@class='link']/s:title"),
        (std::vector<std::string>{"in \xE2\x86\x92 out: 2.0000", "bias \xE2\x86\x92 out: -0.5000",
                                  "bias \xE2\x86\x92 in: 0.0000"}));
    // Only nodes with a value hold text; bias has none, and the names are drawn outside the
    // groups.
    EXPECT_EQ(svg.values("//s:g[@class='node']/s:text"),
              (std::vector<std::string>{"1.00", "0.25"}));
}

// A small page of every kind, byte for byte (UPDATE_GOLDEN=1 writes it instead).
TEST(Page, StacksItsPanelsUnderTheTitle) {
    curve_chart chart{
        "curve", {"x", false, {}, {}}, {"y", false, {}, {}}, {{"a", {{0, 1}, {1, 3}, {2, 2}}}}, {},
        ""};
    heat_map map;
    map.heading = "grid";
    map.rows = 2, map.columns = 2;
    map.values = {1, -1, 0, 2};
    map.show_values = true;
    node_graph graph{"graph",
                     "",
                     {{0, 0.5, "a", label_side::left, 0.5}, {1, 0.5, "b", label_side::right, {}}},
                     {{0, 1, -1}}};
    std::string text = render(page{"three <panels>", {chart, map, graph}});
    std::string path = std::string(PICTURE_GOLDEN_DIR) + "/three_panels.svg";
    // Recording returns before any check; binary mode here and on reading keeps the bytes
    // unchanged on every platform.
    if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream golden;
    golden << in.rdbuf();
    // Comparing as a bool keeps both whole files out of the failure message.
    EXPECT_TRUE(text == golden.str()) << "differs from " << path << " (UPDATE_GOLDEN=1 records it)";
    parsed_svg svg(text);
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    // Three panels of 400 under the title: 36 + 3 * 400.
    EXPECT_EQ(svg.values("/s:svg/@height"), std::vector<std::string>{"1236"});
}

}  // namespace
}  // namespace picture
