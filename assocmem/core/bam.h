#pragma once
#include <cstdint>

constexpr int max_cells = 144;  ///< cells of each vector
constexpr int max_height = 16;  ///< largest a_height and b_height

/// Shapes and run settings of the BAM, held by the driver for the whole run.
struct bam_parameters {
    int16_t a_width = 12;
    int16_t a_height = 12;
    int16_t b_width = 12;
    int16_t b_height = 12;
    int32_t a_size = 144;  ///< wide so that an unbounded width times a height cannot overflow
    int32_t b_size = 144;
    int16_t cells_per_iteration = 0;  ///< 0 selects synchronous recall
    int16_t noise_percent = 0;
};

/// The two vectors (0 or 1, row after row), their bipolar copies and xTy.
struct bam_memory {
    int16_t vector_a[max_cells];
    int16_t vector_b[max_cells];
    int16_t bipolar_a[max_cells];
    int16_t bipolar_b[max_cells];
    int16_t xty[max_cells][max_cells];  ///< [A cell][B cell]
};

/// Sets the eight parameters to their start values (12, 12, 12, 12, 144, 144, 0, 0).
void init_parameters(bam_parameters& params);

/// Zeroes every cell of both vectors, their bipolar copies and the whole matrix.
void clear_memory(bam_memory& memory);

/// Sets the four dimensions and the sizes that follow from them.
void set_dimensions(bam_parameters& params, int a_width, int a_height, int b_width, int b_height);

/// a_size and b_size from the dimensions.
void recompute_sizes(bam_parameters& params);

/// True when the shapes fit the fixed storage: widths >= 1, heights 1..16, sizes <= 144.
bool shapes_fit(int a_width, int a_height, int b_width, int b_height);
