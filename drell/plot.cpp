/*
 * Keeps a bounded history of training errors and turns it, with the network's weights, into the
 * two panels of the picture. add is fed one error per iteration; drell_picture later reads that
 * history for the chart and walks the units' links for the graph. Nothing here changes the
 * network.
 */
#include "plot.h"

#include "page.h"

void error_history::add(int pattern, double error) {
    ++iterations;
    latest[pattern] = {iterations, error};
    // The count goes up even when the point is dropped, so the choice depends on the character's
    // own step number: with stride 2, its steps 0, 2, 4 and so on are kept.
    if (presented[pattern]++ % stride != 0) return;
    points[pattern].emplace_back(iterations, error);
    if (points[pattern].size() <= kept_per_character) return;
    // Every other point of every character goes, so the three stay in step.
    for (auto& kept : points) {
        // Compacts in place; n never passes k, so no point is overwritten before it is read. From
        // 3001 points the indices 0, 2, ..., 3000 survive, which makes 1501. Those are the steps
        // divisible by the doubled stride, so old and new points stay evenly spaced.
        size_t n = 0;
        for (size_t k = 0; k < kept.size(); k += 2) kept[n++] = kept[k];
        kept.resize(n);
    }
    stride *= 2;
}

namespace {

const char* const character_names[training_pattern_count] = {"Wolf", "Grandma", "Woodcutter"};

const char* const feature_labels[input_count] = {"Big Ears", "Big Eyes", "Big Teeth",
                                                 "Kindly",   "Wrinkled", "Handsome"};
const char* const hidden_labels[last_hidden - first_hidden + 1] = {"hidden 1", "hidden 2",
                                                                   "hidden 3"};

// Unit `n` as the picture names it.
const char* unit_label(int n) {
    // The ranges are tested in ascending order, so each test relies on the one before it; what is
    // left above last_output is the bias.
    if (n < first_hidden) return feature_labels[n];
    if (n <= last_hidden) return hidden_labels[n - first_hidden];
    if (n <= last_output) return behaviour_names[n - first_output];
    return "bias";
}

picture::curve_chart error_chart(const error_history& errors) {
    picture::curve_chart chart;
    chart.heading = "Error of each character while learning";
    chart.note = "each point: the error of the character an iteration presented, before its change";
    chart.x = {"learning iteration", false, 0.0, {}};
    chart.y = {"error (half the sum of squared output errors)", true, {}, {}};
    for (int p = 0; p < training_pattern_count; ++p) {
        picture::curve c{character_names[p], {}};
        for (auto [iteration, error] : errors.points[p])
            c.points.push_back({double(iteration), error});
        // Ends the curve at the newest error even when the stride dropped it, without doubling a
        // point that was kept. The presented test keeps the initial (0, 0) of an unseen character
        // out.
        if (errors.presented[p] > 0 &&
            (errors.points[p].empty() || errors.points[p].back().first != errors.latest[p].first))
            c.points.push_back({double(errors.latest[p].first), errors.latest[p].second});
        chart.curves.push_back(c);
    }
    if (errors.iterations > 0)
        chart.curves.push_back(
            {"0.01: the verdict's limit", {{1, 0.01}, {double(errors.iterations), 0.01}}});
    return chart;
}

picture::node_graph network_graph(const unit_table& units, const drell_plot& plot) {
    picture::node_graph graph;
    graph.heading = "The 6-3-7 network: weights after " + std::to_string(plot.errors.iterations) +
                    " iterations";
    if (plot.recognized) {
        std::string yes;
        for (int k = 0; k < input_count; ++k)
            if (plot.answers[k]) yes += std::string(yes.empty() ? "" : ", ") + unit_label(k);
        graph.note = "in the units: their outputs in the last recognition (after " +
                     std::to_string(plot.recognized_after) + " iterations; yes to " +
                     (yes.empty() ? "nothing" : yes) + ")";
    } else {
        graph.note = "in the units: their outputs once a Recognize has run";
    }
    using picture::label_side;
    for (int n = 0; n < unit_count; ++n) {
        picture::node node{0, 0, unit_label(n), label_side::below, {}};
        if (n < first_hidden) {
            // The divisor is one less than the number of units in the column, so unit 5 lands on 5
            // / 5.0 * 0.86 = 0.86; the outputs use 6.0 for their seven. It must follow a change of
            // the layer size.
            node.x = 0, node.y = n / 5.0 * 0.86, node.side = label_side::left;
        } else if (n <= last_hidden) {
            node.x = 0.5, node.y = 0.2 + (n - first_hidden) * 0.22;
        } else if (n <= last_output) {
            node.x = 1, node.y = (n - first_output) / 6.0 * 0.86, node.side = label_side::right;
        } else {
            node.x = 0.25, node.y = 1;
        }
        // Left unset before the first recognition, so the zeros in outputs are not shown as
        // results.
        if (plot.recognized) node.value = plot.outputs[n];
        graph.nodes.push_back(node);
    }
    // Following in_links alone meets a link once; following out_links as well would draw it twice.
    for (int n = first_hidden; n <= last_output; ++n)
        for (const link_record* link = units[n]->in_links; link; link = link->next_in)
            graph.edges.push_back({link->from_unit, link->to_unit, link->weight});
    return graph;
}

}  // namespace

std::string drell_picture(const unit_table& units, const drell_plot& plot) {
    picture::page page;
    page.title = "drell: Little Red Riding Hood after " + std::to_string(plot.errors.iterations) +
                 " learning iterations";
    page.panels.push_back(error_chart(plot.errors));
    page.panels.push_back(network_graph(units, plot));
    return picture::render(page);
}
