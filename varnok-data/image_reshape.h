#pragma once

#include <cstdint>
#include <string>

/// Rows and columns of an image.
struct image_shape {
    int64_t rows = 0;
    int64_t columns = 0;
};

/// The shape left after cutting `crop` values off every edge and pooling `pool` x `pool`
/// blocks (0: no pooling; a leftover edge is dropped). False with a message when nothing
/// would be left.
bool reshaped_shape(image_shape in, int32_t crop, int32_t pool, image_shape* out,
                    std::string* error);

/// in (rows, columns) -> out (reshaped_shape): the crop, then each block's mean rounded down.
void reshape_image(const float* in, image_shape shape, int32_t crop, int32_t pool, float* out);
