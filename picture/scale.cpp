/*
 * Turns data values into positions on an axis and into colours. linear_range and log_range choose
 * a rounded span with its ticks, and position maps a value into that span. For colours,
 * scale_limit is called first on the values to be drawn; its result then goes to both colour_of
 * and draw_legend, so that the cells and the legend agree. Nothing is kept between calls.
 */
#include "scale.h"

#include <algorithm>
#include <cmath>

namespace picture {

// Aims at five steps and rounds the step up to 1, 2, 5 or 10 times a power of 10. For 1..30 the
// raw step is 5.8, which becomes 10, and the ends move out to 0 and 30.
axis_range linear_range(double low, double high) {
    // One end that is NaN or infinite discards both, as the other alone gives no span.
    if (!std::isfinite(low) || !std::isfinite(high)) low = 0, high = 1;
    if (high < low) std::swap(low, high);
    // A zero span has no finite logarithm to take a step from; 5..5 becomes 4..6.
    if (high == low) low -= 1, high += 1;
    double raw = (high - low) / 5;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double fraction = raw / magnitude;
    double step = (fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10) * magnitude;
    axis_range range;
    // A hair of slack, so that 0.07 / 0.01 does not round out to 8.
    double first = std::floor(low / step + 1e-9), last = std::ceil(high / step - 1e-9);
    range.low = first * step;
    range.high = last * step;
    // Each tick is a whole multiple of the step rather than a running sum, so rounding errors do
    // not add up and the outer ticks equal range.low and range.high exactly.
    for (double k = first; k <= last; ++k) range.ticks.push_back(k * step);
    return range;
}

axis_range log_range(double low, double high) {
    // Written as !(low > 0) so that NaN is caught along with zero and negative values.
    if (!(low > 0) || !std::isfinite(low)) low = 1;
    if (!(high >= low) || !std::isfinite(high)) high = low;
    int first = static_cast<int>(std::floor(std::log10(low)));
    int last = static_cast<int>(std::ceil(std::log10(high)));
    // Both ends on the same power of 10, as in 1..1, would leave a span of no width and a division
    // by zero in position.
    if (last == first) ++last;
    axis_range range;
    range.log = true;
    range.low = std::pow(10.0, first);
    range.high = std::pow(10.0, last);
    // The number of decades over 8, rounded up, which keeps the powers to nine ticks at most. Up
    // to 8 decades have a tick at each power; 20 decades give 27 / 8 = 3, a tick at every third.
    int decades = last - first, every = (decades + 7) / 8;
    for (int e = first; e <= last; e += every) {
        double power = std::pow(10.0, e);
        range.ticks.push_back(power);
        if (decades <= 2 && e < last)
            for (double between : {2.0, 5.0}) range.ticks.push_back(between * power);
    }
    std::sort(range.ticks.begin(), range.ticks.end());
    return range;
}

// The value is not clipped, so one outside the range lands outside from..to. `from` may be greater
// than `to`, for an axis that runs upwards on the page. On a log range the value must be above 0.
double position(const axis_range& range, double value, double from, double to) {
    double t = range.log ? (std::log10(value) - std::log10(range.low)) /
                               (std::log10(range.high) - std::log10(range.low))
                         : (value - range.low) / (range.high - range.low);
    return from + (to - from) * t;
}

double scale_limit(const colour_scale& scale, const std::vector<double>& values) {
    if (scale.limit > 0) return scale.limit;
    double largest = 0;
    for (double v : values)
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    // All zeros, no values or none finite give 1, since colour_of divides by the limit.
    return largest > 0 ? largest : 1;
}

colour colour_of(const colour_scale& scale, double limit, double value) {
    constexpr colour light{247, 247, 247}, sequential_low{247, 251, 255},
        sequential_high{8, 69, 148};
    if (!std::isfinite(value)) return {255, 255, 255};
    // In 32 steps a side: the eye tells no more apart, and a grid's cells of one colour
    // can share one path.
    double t = std::round(std::min(std::fabs(value) / limit, 1.0) * 32) / 32;
    // Negative values have no colour of their own on a sequential scale and get the lightest one.
    if (scale.kind == scale_kind::sequential)
        return mix(sequential_low, sequential_high, value > 0 ? t : 0);
    return mix(light, value < 0 ? negative_colour : positive_colour, t);
}

void draw_legend(svg_canvas& canvas, const colour_scale& scale, double limit, double x, double y,
                 double height) {
    constexpr int steps = 32;
    constexpr double width = 14;
    double low = scale.kind == scale_kind::diverging ? -limit : 0;
    canvas.text(x, y - 8, scale.label, 11, anchor::start);
    for (int k = 0; k < steps; ++k) {
        // Top is the high end; each band shows the value at its middle.
        double value = limit - (limit - low) * (k + 0.5) / steps;
        // The extra 0.05 px lets each band reach under the next, so coordinates rounded to two
        // decimals open no gap between them.
        canvas.rect(x, y + height * k / steps, width, height / steps + 0.05,
                    colour_of(scale, limit, value));
    }
    // The frame is written by hand because canvas.rect fills with a colour, and a fill here would
    // hide the bands.
    canvas.body += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" +
                   number(width) + "\" height=\"" + number(height) +
                   "\" fill=\"none\" stroke=\"#888888\" stroke-width=\"0.5\"/>\n";
    const double marks[] = {limit, scale.kind == scale_kind::diverging ? 0 : limit / 2, low};
    for (int k = 0; k < 3; ++k) {
        // height * k is a double before it is halved, so the middle mark (k = 1) falls at half the
        // height.
        double ty = y + height * k / 2;
        canvas.line(x + width, ty, x + width + 4, ty, {136, 136, 136}, 1);
        canvas.text(x + width + 6, ty + 4, value_label(marks[k]), 11, anchor::start);
    }
}

colour curve_colour(size_t index) {
    static const colour palette[] = {
        {0, 114, 178}, {213, 94, 0}, {0, 158, 115}, {204, 121, 167}, {230, 159, 0}, {86, 180, 233},
    };
    // The colours repeat after six curves: index 6 gets the colour of index 0.
    return palette[index % (sizeof palette / sizeof palette[0])];
}

}  // namespace picture
