/*
 * Computes the energy of the current pair and builds the picture of the memory from it and the
 * matrix. A page gets two panels, the block of xTy in use and the curve of the energies collected
 * in the plot, and is then rendered to a string. The energies are taken as given here, not
 * recomputed.
 */
#include "bam_plot.h"

#include <algorithm>

#include "page.h"

// Sums each matrix row against B first, then adds or subtracts that sum by the sign of the A cell.
// With rows (1, -2, 3) and (-4, 5, 30000), A = (1, 0) and B all clear, the row sums are -2 and
// -30001, the total is 29999 and the energy -29999.
int64_t bam_energy(const bam_parameters& params, const bam_memory& memory) {
    int64_t sum = 0;
    for (int i = 0; i < params.a_size; ++i) {
        int64_t row = 0;
        for (int j = 0; j < params.b_size; ++j)
            row += memory.xty[i][j] * (memory.vector_b[j] > 0 ? 1 : -1);
        sum += memory.vector_a[i] > 0 ? row : -row;
    }
    return -sum;
}

namespace {

std::string shape(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

picture::heat_map matrix_map(const bam_parameters& params, const bam_memory& memory) {
    picture::heat_map map;
    map.heading = "xTy in use: " + std::to_string(params.a_size) + " cells of A by " +
                  std::to_string(params.b_size) + " of B";
    map.note = "cells numbered row after row from 1";
    map.rows = params.a_size, map.columns = params.b_size;
    // Values are appended row after row, so their count and order must agree with the rows and
    // columns set above.
    for (int i = 0; i < params.a_size; ++i) {
        map.row_labels.push_back(std::to_string(i + 1));
        for (int j = 0; j < params.b_size; ++j) map.values.push_back(memory.xty[i][j]);
    }
    for (int j = 0; j < params.b_size; ++j) map.column_labels.push_back(std::to_string(j + 1));
    map.row_title = "cell of A";
    map.column_title = "cell of B";
    map.scale.label = "xTy";
    map.show_values = true;
    return map;
}

picture::curve_chart energy_chart(const bam_plot& plot) {
    picture::curve_chart chart;
    chart.heading = "Energy -A xTy B (bipolar) over the last run";
    // Tested first because cells_per_iteration is 0 by default, and a plot without a run would
    // otherwise be called synchronous.
    if (!plot.ran)
        chart.note = "no run yet";
    else if (plot.cells_per_iteration == 0)
        chart.note = "synchronous: all of B from A, then all of A from B, twice";
    else
        chart.note = "asynchronous: " + std::to_string(plot.cells_per_iteration) +
                     " random cells of B, then of A, ten times";
    chart.x = {"half-iteration (0: before the run)", false, 0.0, {}};
    chart.y = {"energy", false, {}, {}};
    picture::curve energy{"energy", {}};
    for (size_t k = 0; k < plot.energies.size(); ++k)
        energy.points.push_back({double(k), double(plot.energies[k])});
    // With no energies min_element would return the end, which must not be dereferenced. Among
    // equal minima it gives the first, so 10, -4, -12, -12, -12 is marked at 2.
    if (!plot.energies.empty()) {
        auto lowest = std::min_element(plot.energies.begin(), plot.energies.end());
        chart.marks.push_back({double(lowest - plot.energies.begin()), double(*lowest),
                               "lowest: " + std::to_string(*lowest)});
    }
    chart.curves.push_back(energy);
    return chart;
}

}  // namespace

std::string bam_picture(const bam_parameters& params, const bam_memory& memory,
                        const bam_plot& plot) {
    picture::page page;
    page.title = "assocmem: A " + shape(params.a_width, params.a_height) + ", B " +
                 shape(params.b_width, params.b_height);
    page.panels.push_back(matrix_map(params, memory));
    page.panels.push_back(energy_chart(plot));
    return picture::render(page);
}
