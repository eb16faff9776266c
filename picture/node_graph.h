#pragma once
#include <optional>
#include <string>
#include <vector>

#include "svg.h"

namespace picture {

enum class label_side { left, right, below };

/// A node at (x, y), each from 0 to 1 across and down the drawing area.
struct node {
    double x, y;
    std::string label;
    label_side side = label_side::below;
    std::optional<double> value;  ///< written inside and shading it, when there is one
};

/// A link from node `from` to node `to` (indexes into the nodes), coloured by the sign
/// of its weight and as wide as its size.
struct edge {
    int from, to;
    double weight;
};

struct node_graph {
    std::string heading;
    std::string note;  ///< a line under the heading
    std::vector<node> nodes;
    std::vector<edge> edges;
};

/// Draws `graph` in the panel whose top edge is at `top`.
void draw(const node_graph& graph, svg_canvas& canvas, double top);

}  // namespace picture
