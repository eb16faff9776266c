/*
 * Appends a graph to the canvas as SVG: heading, links, nodes, then a key for the line colours and
 * widths. One pass over the weights finds the largest finite size before any link is drawn,
 * because widths are relative to it. Links come before nodes so that the filled circles cover the
 * line ends, which run from centre to centre.
 */
#include "node_graph.h"

#include <algorithm>
#include <cmath>

#include "scale.h"

namespace picture {

void draw(const node_graph& graph, svg_canvas& canvas, double top) {
    const double left = 170, right = panel_width - 170, area_top = top + 62,
                 bottom = top + panel_height - 56, radius = 15;
    canvas.text(panel_width / 2, top + 22, graph.heading, 15, anchor::middle,
                "font-weight=\"bold\"");
    if (!graph.note.empty()) canvas.text(panel_width / 2, top + 38, graph.note, 11, anchor::middle);
    auto px = [&](const node& n) { return left + (right - left) * n.x; };
    auto py = [&](const node& n) { return area_top + (bottom - area_top) * n.y; };
    auto valid = [&](int k) { return k >= 0 && k < int(graph.nodes.size()); };

    double largest = 0;
    for (const edge& e : graph.edges)
        if (std::isfinite(e.weight)) largest = std::max(largest, std::fabs(e.weight));
    // When no finite weight differs from 0, this keeps the division below defined.
    if (largest == 0) largest = 1;
    for (const edge& e : graph.edges) {
        if (!valid(e.from) || !valid(e.to)) continue;
        const node &a = graph.nodes[e.from], &b = graph.nodes[e.to];
        double size = std::isfinite(e.weight) ? std::fabs(e.weight) / largest : 0;
        // Width runs from 0.5 to 6: with a largest size of 2, a weight of -0.5 gives 0.5 + 5.5 *
        // 0.25 = 1.875. A zero weight takes the positive colour.
        canvas.body += "<line class=\"link\" x1=\"" + number(px(a)) + "\" y1=\"" + number(py(a)) +
                       "\" x2=\"" + number(px(b)) + "\" y2=\"" + number(py(b)) + "\" stroke=\"" +
                       hex(e.weight < 0 ? negative_colour : positive_colour) +
                       "\" stroke-width=\"" + number(0.5 + 5.5 * size) +
                       "\" stroke-opacity=\"0.8\"><title>" + xml_text(a.label) + " \xE2\x86\x92 " +
                       xml_text(b.label) + ": " + fixed_decimals(e.weight, 4) + "</title></line>\n";
    }

    constexpr colour light{255, 255, 255}, dark{60, 60, 60};
    for (const node& n : graph.nodes) {
        double x = px(n), y = py(n);
        const double t = n.value ? *n.value : 0;  // 0 the lightest shade, 1 the darkest
        colour fill = n.value ? mix(light, dark, t) : light;
        // The title holds the value to 4 decimals, the circle only 2.
        canvas.open_group("node", n.value ? n.label + ": " + fixed_decimals(*n.value, 4) : n.label);
        canvas.circle(x, y, radius, fill, {68, 68, 68});
        if (n.value)
            canvas.text(x, y + 4, fixed_decimals(*n.value, 2), 10, anchor::middle,
                        t > 0.55 ? "fill=\"#ffffff\"" : "");
        // The label is written after the group closes, so the node's group holds only its value as
        // a text element.
        canvas.close_group();
        switch (n.side) {
            case label_side::left:
                canvas.text(x - radius - 6, y + 4, n.label, 12, anchor::end);
                break;
            case label_side::right:
                canvas.text(x + radius + 6, y + 4, n.label, 12, anchor::start);
                break;
            case label_side::below:
                canvas.text(x, y + radius + 14, n.label, 11, anchor::middle);
                break;
        }
    }

    // The key's baseline lies 18 px above the panel's lower edge; a label below a node at y = 1
    // has its baseline 27 px above it, so they stay apart.
    double ly = top + panel_height - 18;
    canvas.line(24, ly - 4, 48, ly - 4, positive_colour, 3);
    canvas.text(54, ly, "positive weight", 11, anchor::start);
    canvas.line(160, ly - 4, 184, ly - 4, negative_colour, 3);
    canvas.text(190, ly, "negative weight", 11, anchor::start);
    canvas.text(panel_width - 24, ly,
                "line width: size of the weight, widest " + fixed_decimals(largest, 3), 11,
                anchor::end);
}

}  // namespace picture
