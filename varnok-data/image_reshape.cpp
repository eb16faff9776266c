/*
 * Crops and pools one image. reshaped_shape decides whether the options fit and what size results;
 * reshape_image repeats that calculation, so the caller sizes the output buffer with the same
 * function beforehand.
 */
#include "image_reshape.h"

#include <cmath>

bool reshaped_shape(image_shape in, int32_t crop, int32_t pool, image_shape* out,
                    std::string* error) {
    image_shape cropped{in.rows - 2 * int64_t(crop), in.columns - 2 * int64_t(crop)};
    std::string size = std::to_string(in.rows) + " x " + std::to_string(in.columns);
    if (cropped.rows < 1 || cropped.columns < 1) {
        *error = "--crop=" + std::to_string(crop) + " leaves nothing of images of " + size;
        return false;
    }
    // A pool of 0 never fails here, as both cropped sides are at least 1.
    if (pool > cropped.rows || pool > cropped.columns) {
        *error = "--pool=" + std::to_string(pool) + " is larger than the images of " + size +
                 (crop ? " cropped to " + std::to_string(cropped.rows) + " x " +
                             std::to_string(cropped.columns)
                       : std::string());
        return false;
    }
    *out = pool ? image_shape{cropped.rows / pool, cropped.columns / pool} : cropped;
    return true;
}

void reshape_image(const float* in, image_shape shape, int32_t crop, int32_t pool, float* out) {
    image_shape o;
    std::string unused;
    // For a refused shape, `o` stays 0 x 0 and nothing is written.
    reshaped_shape(shape, crop, pool, &o, &unused);
    // A step of 1 lets the block address below serve unpooled images too.
    const int64_t k = pool ? pool : 1;
    for (int64_t r = 0; r < o.rows; ++r) {
        for (int64_t c = 0; c < o.columns; ++c) {
            // For 6 x 4 values, crop 1 and pool 2, the block at r = 1, c = 0 starts at (1 + 2) * 4
            // + 1 = 13.
            const float* block = in + (crop + r * k) * shape.columns + crop + c * k;
            // Without pooling values are copied unrounded, unlike a pool of 1, which floors them.
            if (!pool) {
                out[r * o.columns + c] = block[0];
                continue;
            }
            // In double, a block of bytes sums exactly.
            double sum = 0;
            for (int64_t i = 0; i < k; ++i)
                for (int64_t j = 0; j < k; ++j) sum += block[i * shape.columns + j];
            out[r * o.columns + c] = float(std::floor(sum / double(k * k)));
        }
    }
}
