#pragma once
#include <string>
#include <vector>

#include "svg.h"

namespace picture {

/// An axis's span and the values where it has ticks, ends included.
struct axis_range {
    double low = 0, high = 1;
    bool log = false;
    std::vector<double> ticks;
};

/// A span from `low` to `high` widened to round ticks (1, 2 or 5 times a power of 10),
/// about five to ten of them. An empty span is widened by one on each side.
axis_range linear_range(double low, double high);

/// A span from the power of 10 at or below `low` to the one at or above `high`, both
/// above 0, with a tick at each power (every few powers over many decades, at 2 and 5
/// times each within two decades).
axis_range log_range(double low, double high);

/// Where `value` falls between `from` (at range.low) and `to` (at range.high).
double position(const axis_range& range, double value, double from, double to);

/// Diverging: negative blue, zero near white, positive red, symmetric about 0.
/// Sequential: from near white at 0 to dark blue.
enum class scale_kind { diverging, sequential };

/// How values become colours, and what the legend calls them.
struct colour_scale {
    scale_kind kind = scale_kind::diverging;
    double limit = 0;   ///< the value of the deepest colour; 0: the largest magnitude drawn
    std::string label;  ///< the legend's heading
};

/// The deepest value of the scale for `values`: its limit, else their largest
/// magnitude, else 1.
double scale_limit(const colour_scale& scale, const std::vector<double>& values);

/// The colour of `value` on `scale` with deepest value `limit`, in 32 steps from the lightest;
/// values beyond the limit are clipped.
colour colour_of(const colour_scale& scale, double limit, double value);

/// The scale as a vertical bar at (x, y), `height` px high, with its heading and ticks.
void draw_legend(svg_canvas& canvas, const colour_scale& scale, double limit, double x, double y,
                 double height);

/// Colours of the curves in turn, told apart also without full colour vision.
colour curve_colour(size_t index);

/// The colour of positive and of negative values, as on a diverging scale.
constexpr colour positive_colour{178, 24, 43};
constexpr colour negative_colour{33, 102, 172};

}  // namespace picture
