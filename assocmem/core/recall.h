#pragma once
#include <functional>

#include "bam.h"
#include "random.h"

/// Shows both vectors; recall calls it after every half-iteration.
using redraw_callback = std::function<void()>;

/// sum over k < a_size of vector_a[k] * xty[k][j], 16-bit wrapping.
int16_t net_input_b(const bam_parameters& params, const bam_memory& memory, int j);

/// sum over k < b_size of vector_b[k] * xty[i][k], 16-bit wrapping.
int16_t net_input_a(const bam_parameters& params, const bam_memory& memory, int i);

/// Two iterations: all of B from A, redraw, all of A from the new B, redraw.
void run_synchronous(const bam_parameters& params, bam_memory& memory,
                     const redraw_callback& redraw);

/// Seeds from the clock, then ten iterations of `count` random B cells, redraw,
/// `count` random A cells, redraw.
void run_asynchronous(const bam_parameters& params, bam_memory& memory, bam_random& rng, int count,
                      const redraw_callback& redraw);

/// Synchronous when cells_per_iteration is 0, else asynchronous with that count.
void run_network(const bam_parameters& params, bam_memory& memory, bam_random& rng,
                 const redraw_callback& redraw);
