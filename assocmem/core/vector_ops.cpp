/*
 * Changes the cells of the two vectors in place by noise, clearing or complement; only clearing
 * ignores the sizes in use.
 */
#include "vector_ops.h"

#include <algorithm>

void add_noise(const bam_parameters& params, bam_memory& memory, bam_random& rng, char letter) {
    bool on_a = letter == 'A' || letter == 'a';
    int16_t* cells = on_a ? memory.vector_a : memory.vector_b;
    int size = on_a ? params.a_size : params.b_size;
    seed_from_clock(rng);
    double p = params.noise_percent / 100.0;
    // The fraction can be exactly 1, so even at 100 percent a draw of 32767 leaves its cell alone;
    // at 0 percent no draw falls below p.
    for (int k = 0; k < size; ++k)
        if (random_fraction(rng) < p) cells[k] = cells[k] > 0 ? 0 : 1;
}

void zero_vector(bam_memory& memory, which_vector vector) {
    if (vector != which_vector::b) std::fill_n(memory.vector_a, max_cells, 0);
    if (vector != which_vector::a) std::fill_n(memory.vector_b, max_cells, 0);
}

void complement_vector(const bam_parameters& params, bam_memory& memory, which_vector vector) {
    bool on_a = vector == which_vector::a;
    int16_t* cells = on_a ? memory.vector_a : memory.vector_b;
    int size = on_a ? params.a_size : params.b_size;
    for (int k = 0; k < size; ++k) cells[k] = cells[k] == 0 ? 1 : 0;
}
