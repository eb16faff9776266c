/*
 * Sets up and checks the state of the memory: start values, zeroed storage, and sizes that are
 * derived from the dimensions.
 */
#include "bam.h"

#include <cstring>

void init_parameters(bam_parameters& params) {
    params = bam_parameters{};
}

void clear_memory(bam_memory& memory) {
    std::memset(&memory, 0, sizeof memory);
}

void set_dimensions(bam_parameters& params, int a_width, int a_height, int b_width, int b_height) {
    params.a_width = static_cast<int16_t>(a_width);
    params.a_height = static_cast<int16_t>(a_height);
    params.b_width = static_cast<int16_t>(b_width);
    params.b_height = static_cast<int16_t>(b_height);
    // Must come last, as the sizes are taken from the stored 16-bit dimensions.
    recompute_sizes(params);
}

void recompute_sizes(bam_parameters& params) {
    params.a_size = int32_t{params.a_width} * params.a_height;
    params.b_size = int32_t{params.b_width} * params.b_height;
}

// The product is formed in long long, so 32767 x 32767 is refused without overflow; 1 x 17 fails
// on height alone.
static bool shape_fits(int width, int height) {
    return width >= 1 && height >= 1 && height <= max_height &&
           static_cast<long long>(width) * height <= max_cells;
}

bool shapes_fit(int a_width, int a_height, int b_width, int b_height) {
    return shape_fits(a_width, a_height) && shape_fits(b_width, b_height);
}
