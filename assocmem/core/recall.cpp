/*
 * Recalls a pattern by passing activity back and forth through the matrix xty: each half-iteration
 * thresholds cells of one vector against their net inputs from the other, then redraws. The
 * synchronous run updates a whole side at once, while the asynchronous one updates randomly drawn
 * cells in place. Both change the vectors in memory directly, so each half works from what the
 * half before it left.
 */
#include "recall.h"

#include <cmath>

#include "int16.h"

int16_t net_input_b(const bam_parameters& params, const bam_memory& memory, int j) {
    // Wrapped after each addition: three products of 20000 go 20000, -25536, -5536, so a large
    // positive total can switch a cell off.
    int16_t sum = 0;
    for (int k = 0; k < params.a_size; ++k)
        sum = wrap16(sum + memory.vector_a[k] * memory.xty[k][j]);
    return sum;
}

int16_t net_input_a(const bam_parameters& params, const bam_memory& memory, int i) {
    int16_t sum = 0;
    for (int k = 0; k < params.b_size; ++k)
        sum = wrap16(sum + memory.vector_b[k] * memory.xty[i][k]);
    return sum;
}

// Sign threshold; a tie keeps the cell as it is.
static void threshold(int16_t& cell, int16_t net) {
    if (net > 0)
        cell = 1;
    else if (net < 0)
        cell = 0;
}

void run_synchronous(const bam_parameters& params, bam_memory& memory,
                     const redraw_callback& redraw) {
    for (int iteration = 0; iteration < 2; ++iteration) {
        // All net inputs of B read only A, so B is computed into a copy first.
        int16_t next_b[max_cells];
        for (int j = 0; j < params.b_size; ++j) {
            // Starts from the old cell, because a zero net input must leave it as it was.
            next_b[j] = memory.vector_b[j];
            threshold(next_b[j], net_input_b(params, memory, j));
        }
        for (int j = 0; j < params.b_size; ++j) memory.vector_b[j] = next_b[j];
        redraw();
        int16_t next_a[max_cells];
        for (int i = 0; i < params.a_size; ++i) {
            next_a[i] = memory.vector_a[i];
            threshold(next_a[i], net_input_a(params, memory, i));
        }
        for (int i = 0; i < params.a_size; ++i) memory.vector_a[i] = next_a[i];
        redraw();
    }
}

// floor(u * size + 0.5): 0..size, where size itself selects no cell.
static int draw_index(bam_random& rng, int size) {
    // Rounding gives cell 0 half the share of the others: at size 144 only u below 0.5 / 144 picks
    // it.
    return static_cast<int>(std::floor(random_fraction(rng) * size + 0.5));
}

void run_asynchronous(const bam_parameters& params, bam_memory& memory, bam_random& rng, int count,
                      const redraw_callback& redraw) {
    seed_from_clock(rng);
    for (int iteration = 0; iteration < 10; ++iteration) {
        for (int n = 0; n < count; ++n) {
            int j = draw_index(rng, params.b_size);
            // Drawing the same cell twice in one half has no further effect, since A does not
            // change meanwhile.
            if (j < params.b_size) threshold(memory.vector_b[j], net_input_b(params, memory, j));
        }
        redraw();
        for (int n = 0; n < count; ++n) {
            int i = draw_index(rng, params.a_size);
            if (i < params.a_size) threshold(memory.vector_a[i], net_input_a(params, memory, i));
        }
        redraw();
    }
}

void run_network(const bam_parameters& params, bam_memory& memory, bam_random& rng,
                 const redraw_callback& redraw) {
    if (params.cells_per_iteration == 0)
        run_synchronous(params, memory, redraw);
    else
        run_asynchronous(params, memory, rng, params.cells_per_iteration, redraw);
}
