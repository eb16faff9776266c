/*
 * Draws a chart of curves and marks into one panel of an SVG canvas. draw first gathers the
 * drawable values, derives an axis range from them, and builds px and py, which map data to
 * pixels; the grid, curves, marks and legend that follow all depend on those two. A value that an
 * axis cannot show neither widens the range nor joins a curve.
 */
#include "curve_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scale.h"

namespace picture {

namespace {

constexpr colour axis_colour{102, 102, 102}, grid_colour{230, 230, 230};

// Zero and negative values have no logarithm, so a log axis rejects them along with infinities and
// NaN.
bool drawable(const axis& a, double v) {
    return std::isfinite(v) && (!a.log_scale || v > 0);
}

// The axis's span: given ends, else the drawable values of the data rounded out.
axis_range range_of(const axis& a, const std::vector<double>& values) {
    // Starting inverted lets the first usable value set both ends, and low > high later tells that
    // the span is still incomplete.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (double v : values)
        if (drawable(a, v)) low = std::min(low, v), high = std::max(high, v);
    if (a.low && drawable(a, *a.low)) low = *a.low;
    if (a.high && drawable(a, *a.high)) high = *a.high;
    // Reached, for instance, with no data, even if a low end was given, as high is then still
    // minus infinity. A log axis falls back to 1 because it cannot hold 0.
    if (low > high) low = high = a.log_scale ? 1 : 0;
    if (a.log_scale) {
        axis_range range = log_range(low, high);
        // Puts the given ends back exactly, whatever rounding log_range applied.
        if (a.low && drawable(a, *a.low)) range.low = *a.low;
        if (a.high && drawable(a, *a.high)) range.high = *a.high;
        return range;
    }
    if (a.low && a.high && low < high) {
        // With both ends given, linear_range serves for its ticks; the span is set back to the
        // given ends and ticks outside it are dropped, as they would land outside the plot.
        axis_range range = linear_range(low, high);
        range.low = low, range.high = high;
        std::erase_if(range.ticks, [&](double t) { return t < low || t > high; });
        return range;
    }
    return linear_range(low, high);
}

// About how wide `text` is at 11 px.
double label_width(const std::string& text) {
    // An estimate that counts bytes, so a character of several UTF-8 bytes counts more than once.
    // Ten bytes give 62 px.
    return 6.2 * static_cast<double>(text.size());
}

}  // namespace

void draw(const curve_chart& chart, svg_canvas& canvas, double top) {
    // A legend below needs 18 px more, since its row sits at bottom + 58, under the axis label at
    // bottom + 38.
    const double left = 76, right = panel_width - 24, plot_top = top + 48,
                 bottom = top + panel_height - (chart.legend_below ? 70 : 52);
    canvas.text(panel_width / 2, top + 22, chart.heading, 15, anchor::middle,
                "font-weight=\"bold\"");

    // A point must be drawable on both axes to count; an error of 0 on a log axis does not stretch
    // the x range either.
    std::vector<double> xs, ys;
    for (const curve& c : chart.curves)
        for (const point& p : c.points)
            if (drawable(chart.x, p.x) && drawable(chart.y, p.y))
                xs.push_back(p.x), ys.push_back(p.y);
    // Marks go in unfiltered, and range_of drops what its own axis cannot show. A mark alone is
    // enough to suppress "no data yet".
    for (const mark& m : chart.marks) xs.push_back(m.x), ys.push_back(m.y);
    std::string note = chart.note;
    if (xs.empty()) note = note.empty() ? "no data yet" : note + "; no data yet";
    if (!note.empty()) canvas.text(panel_width / 2, top + 38, note, 11, anchor::middle);

    axis_range rx = range_of(chart.x, xs), ry = range_of(chart.y, ys);
    auto px = [&](double v) { return position(rx, v, left, right); };
    // SVG's y grows downwards, so the pixel ends are passed bottom first to put larger values
    // higher.
    auto py = [&](double v) { return position(ry, v, bottom, plot_top); };

    for (double t : ry.ticks) {
        canvas.line(left, py(t), right, py(t), grid_colour, 1);
        canvas.line(left - 5, py(t), left, py(t), axis_colour, 1);
        canvas.text(left - 8, py(t) + 4, value_label(t), 11, anchor::end);
    }
    for (double t : rx.ticks) {
        canvas.line(px(t), bottom, px(t), bottom + 5, axis_colour, 1);
        canvas.text(px(t), bottom + 18, value_label(t), 11, anchor::middle);
    }
    canvas.line(left, bottom, right, bottom, axis_colour, 1);
    canvas.line(left, plot_top, left, bottom, axis_colour, 1);
    canvas.text((left + right) / 2, bottom + 38, chart.x.label, 12, anchor::middle);
    double mid = (plot_top + bottom) / 2;
    // Rotates about the text's own anchor point, which keeps the label centred on the axis.
    canvas.text(18, mid, chart.y.label, 12, anchor::middle,
                "transform=\"rotate(-90 18 " + number(mid) + ")\"");

    for (size_t k = 0; k < chart.curves.size(); ++k) {
        const curve& c = chart.curves[k];
        colour stroke = curve_colour(k);
        canvas.open_group("curve", c.name);
        std::vector<std::pair<double, double>> run;
        // Ends the current unbroken stretch. A single point becomes a dot, because a polyline of
        // one point shows no line. Captured by reference, so clearing run readies it for the next
        // stretch.
        auto flush = [&] {
            if (run.size() == 1)
                canvas.circle(run[0].first, run[0].second, 2, stroke, stroke);
            else
                canvas.polyline(run, stroke, 1.6);
            run.clear();
        };
        // An undrawable point breaks the line instead of being bridged: good, good, bad, good
        // gives a two-point line and a dot.
        for (const point& p : c.points) {
            if (drawable(chart.x, p.x) && drawable(chart.y, p.y))
                run.emplace_back(px(p.x), py(p.y));
            else
                flush();
        }
        // The last stretch has no gap after it to trigger the flush.
        flush();
        canvas.close_group();
    }

    for (const mark& m : chart.marks) {
        canvas.open_group("mark", m.label);
        canvas.body += "<circle cx=\"" + number(px(m.x)) + "\" cy=\"" + number(py(m.y)) +
                       "\" r=\"5\" fill=\"none\" stroke=\"#222222\" stroke-width=\"1.5\"/>\n";
        // A label that would run off the plot goes left of its mark, or under it.
        double label_y = py(m.y) - 8 < plot_top + 4 ? py(m.y) + 18 : py(m.y) - 8;
        // A ten-byte label counts as 62 px, so it switches sides once its mark is within 74 px of
        // the panel's right edge.
        if (px(m.x) + 8 + label_width(m.label) > panel_width - 4)
            canvas.text(px(m.x) - 8, label_y, m.label, 11, anchor::end);
        else
            canvas.text(px(m.x) + 8, label_y, m.label, 11, anchor::start);
        canvas.close_group();
    }

    if (chart.legend_below) {
        // Side by side, centred under the axis's label.
        double width = 0;
        // 34 px is the 22 px sample line, a 6 px gap before the name and 6 px after it. The
        // drawing loop must advance by the same sum, or the row would be off centre.
        for (const curve& c : chart.curves)
            if (!c.name.empty()) width += 34 + label_width(c.name);
        double lx = (panel_width - width) / 2, ly = bottom + 58;
        for (size_t k = 0; k < chart.curves.size(); ++k) {
            // Unnamed curves get no entry, but k still counts them, so the colours match those of
            // the drawn curves.
            if (chart.curves[k].name.empty()) continue;
            canvas.line(lx, ly - 4, lx + 22, ly - 4, curve_colour(k), 2.5);
            canvas.text(lx + 28, ly, chart.curves[k].name, 11, anchor::start);
            lx += 34 + label_width(chart.curves[k].name);
        }
        return;
    }
    // The legend, top right inside the plot.
    double ly = plot_top + 14;
    for (size_t k = 0; k < chart.curves.size(); ++k) {
        if (chart.curves[k].name.empty()) continue;
        canvas.line(right - 180, ly - 4, right - 158, ly - 4, curve_colour(k), 2.5);
        canvas.text(right - 152, ly, chart.curves[k].name, 11, anchor::start);
        // Advances only after a named curve, so skipped ones leave no empty row.
        ly += 16;
    }
}

}  // namespace picture
