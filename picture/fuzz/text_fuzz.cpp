// Any bytes as the title, a heading, labels and a curve's name: the picture must be
// well-formed XML and give the title back as xml_text made it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "page.h"
#include "xml_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string half = text.substr(0, size / 2);
    picture::curve_chart chart;
    chart.heading = half;
    chart.x.label = text;
    chart.curves = {{half, {{0, 1}, {1, double(size)}}}};
    chart.marks = {{1, double(size), text}};
    picture::heat_map map;
    map.rows = map.columns = 1;
    map.values = {1};
    map.row_labels = map.column_labels = {text};
    picture::node_graph graph;
    graph.nodes = {{0, 0, half, picture::label_side::left, 1}, {1, 1, text, {}, {}}};
    graph.edges = {{0, 1, -1}};
    parsed_svg svg(picture::render(picture::page{text, {chart, map, graph}}));
    if (!svg.well_formed()) std::abort();
    // What the parser reads back is the text less the bytes XML cannot hold.
    parsed_svg expected("<t>" + picture::xml_text(text) + "</t>");
    if (svg.values("/s:svg/s:title") != expected.values("/t")) std::abort();
    return 0;
}
