#pragma once
#include <string>
#include <variant>
#include <vector>

#include "curve_chart.h"
#include "heat_map.h"
#include "node_graph.h"

namespace picture {

using panel = std::variant<curve_chart, heat_map, tile_sheet, node_graph>;

/// A picture: its title on top, then its panels one under the other, each
/// panel_width x panel_height.
struct page {
    std::string title;
    std::vector<panel> panels;
};

/// Height of the band that holds the title.
constexpr double title_height = 36;

/// The SVG file of `p`: panel_width wide, title_height + panel_height per panel high.
std::string render(const page& p);

}  // namespace picture
