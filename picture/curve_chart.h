#pragma once
#include <optional>
#include <string>
#include <vector>

#include "svg.h"

namespace picture {

struct point {
    double x, y;
};

/// One line of a chart; points that are not finite (or not above 0 on a log axis)
/// break it.
struct curve {
    std::string name;  ///< shown in the legend; none when empty
    std::vector<point> points;
};

/// A point singled out, drawn as a ring with its label.
struct mark {
    double x, y;
    std::string label;
};

struct axis {
    std::string label;
    bool log_scale = false;
    std::optional<double> low, high;  ///< the span; from the data (rounded out) when not given
};

/// Curves over a shared pair of axes, with ticks, labels and a legend.
struct curve_chart {
    std::string heading;
    axis x, y;
    std::vector<curve> curves;
    std::vector<mark> marks;
    std::string
        note;  ///< a line under the heading; "no data yet" is written when there are no points
    bool legend_below = false;  ///< the legend in a row under the plot, clear of every curve
};

/// Draws `chart` in the panel whose top edge is at `top`.
void draw(const curve_chart& chart, svg_canvas& canvas, double top);

}  // namespace picture
